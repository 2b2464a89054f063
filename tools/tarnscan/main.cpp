// tarnscan: scans through the driver as a TWAIN data source does and writes image files.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "batch_names.h"
#include "command_line.h"
#include "device_report.h"
#include "driver_library.h"
#include "earlier_runs.h"
#include "exit_codes.h"
#include "image_writer.h"
#include "file_system.h"
#include "interrupt.h"
#include "output_file.h"
#include "scan_job.h"
#include "scanner_session.h"
#include "settings_catalogue.h"
#include "units.h"
#include "terminal.h"

#ifndef TARNSCAN_VERSION
#error "TARNSCAN_VERSION must be set by the build"
#endif

namespace {

using namespace tarnscan;
using tarnwick::source::PaperSize;
using tarnwick::source::ScannerStack;

int Fail(int exitCode, const std::string& message) {
    std::fprintf(stderr, "tarnscan: %s\n", message.c_str());
    return exitCode;
}

void Warn(const std::string& message) { std::fprintf(stderr, "tarnscan: warning: %s\n", message.c_str()); }

// What can be refused before the scanner is touched.
bool CheckOutput(const CommandLine& options, std::string& error) {
    const ImageFileFormat format = ResolveFormat(options);
    if (!WriterAvailable(format)) {
        error = std::string("this build cannot write ") + FormatExtension(format) + " files; use --format pnm";
        return false;
    }
    if (!options.batch && (options.outputFile.empty() || options.outputFile == "-") && os::IsTerminal(stdout)) {
        error = "refusing to write image data to a terminal: give -o FILE or redirect standard output";
        return false;
    }
    // A PDF batch goes into one file, -o's.
    return !options.batch || format == ImageFileFormat::Pdf ||
           CheckBatchPattern(BatchPattern(options.batchPattern, FormatExtension(format)), error);
}

// --dont-scan: that the first page's file could be written, as far as asking leaves everything as
// it was: a file is made beside a regular or absent destination and removed again. A device or a
// FIFO is not opened (opening a FIFO waits for its reader). What earlier runs left there is named,
// not removed.
bool CheckDestination(const CommandLine& options, std::string& error) {
    const ImageFileFormat format = ResolveFormat(options);
    const std::string path =
        options.batch && format != ImageFileFormat::Pdf
            ? BatchFileName(BatchPattern(options.batchPattern, FormatExtension(format)), options.batchStart)
            : options.outputFile;
    if (path.empty() || path == "-" || os::KindOf(os::FollowLinks(path)) == os::FileKind::Other) return true;
    TidyAfterEarlierRuns(path, false, stderr);
    return OutputFile::Open(path, stderr, error) != nullptr;
}

void PrintPaperSize(ScannerSession& session, ScanSource source) {
    PaperSize size;
    std::string error;
    if (session.DetectedPaperSize(source, size, error)) {
        std::printf("%-18s %.1f x %.1f mm (%.2f x %.2f in)\n", "paper size", size.widthMm, size.heightMm,
                    tarnwick::source::MillimetresToInches(size.widthMm),
                    tarnwick::source::MillimetresToInches(size.heightMm));
    } else {
        std::printf("%-18s unknown: %s\n", "paper size", error.c_str());
    }
}

// Where a user who may not open the scanner learns why and what to do.
#ifdef _WIN32
constexpr const char* kAccessHelp = "another program may have it open; port/winusb/README.md tells more";
#else
constexpr const char* kAccessHelp = "port/usb/README.md tells how to give the logged-in user access";
#endif

// A scanner that could not be opened, or that kept the Windows driver from loading.
int FailRefusedOpen(const tarnwick::source::Failure& failure) {
    if (failure.kind == tarnwick::source::FailureKind::AccessDenied) {
        return Fail(kExitAccessDenied, failure.message + ": " + kAccessHelp);
    }
    return Fail(kExitScannerNotReady, failure.message);
}

int Run(CommandLine options) {
    if (options.WantsScan()) {
        std::string error;
        if (!CheckOutput(options, error)) return Fail(kExitUsage, error);
        for (const std::string& warning : CommandLineWarnings(options)) Warn(warning);
    }
    std::string error;
    bool portAccessDenied = false;
    std::unique_ptr<ScannerStack> stack =
        ScannerStack::Load(options.device, options.driverPath, error, &portAccessDenied);
    // The Windows driver does not load without a ready port: a refused scanner shows here.
    if (!stack && portAccessDenied) return FailRefusedOpen(tarnwick::source::JudgeRefusedOpen(true, error));
    if (!stack) return Fail(kExitDriverMissing, "cannot load the driver: " + error);
    ScannerSession session(stack->Api());
    if (!session.Open(error))
        return FailRefusedOpen(tarnwick::source::JudgeRefusedOpen(stack->PortAccessDenied(), error));
    const tarnwick::source::SettingsCatalogue catalogue = tarnwick::source::CatalogueOf(session);
    // Unless given, the resolution every front end starts from on this scanner.
    if (!options.resolutionGiven) options.settings.resolution = catalogue.Defaults().resolution;
    if (options.info) PrintScannerInfo(session.Record(), stdout);
    // --help with a device shows that device's options too.
    if (options.allOptions || options.help) {
        PrintDeviceOptions(session.Record(), catalogue, options, stdout);
    }
    if (options.paperSize) PrintPaperSize(session, options.settings.source);
    if (!options.WantsScan()) return kExitSuccess;

    if (!session.Prepare(options.settings, error)) return Fail(kExitScanFailed, error);
    for (const std::string& adjustment : session.Adjustments()) Warn(adjustment);
    if (options.verbose) PrintScanPlan(session.Record(), options, stderr);
    if (options.focus && !session.HasFocusControl()) return Fail(kExitScanFailed, "this scanner has no focus control");
    if (options.dontScan) {
        if (!CheckDestination(options, error)) return Fail(kExitOutputFailed, error);
        std::fprintf(stderr, "tarnscan: the scanner takes these settings; nothing scanned (--dont-scan)\n");
        return kExitSuccess;
    }
    if (options.focus) {
        // The driver's focus run cannot be cancelled: Ctrl+C ends the program, which has written nothing yet.
        EndAtOnceOnInterrupt(true);
        if (options.focus->automatic) std::fprintf(stderr, "tarnscan: focusing (about 20 seconds)...\n");
        std::int32_t position = 0;
        const bool focused = session.Focus(*options.focus, position, error);
        EndAtOnceOnInterrupt(false);
        if (!focused) return Fail(kExitScanFailed, error);
        std::fprintf(stderr, "tarnscan: focus position %d\n", static_cast<int>(position));
    }
    const bool showProgress = options.progress || os::IsTerminal(stderr);
    return RunScanJob(options, session, showProgress, stderr);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    tarnscan::ParseResult parsed = tarnscan::ParseCommandLine(arguments);
    if (!parsed.Ok()) {
        std::fprintf(stderr, "tarnscan: %s\nTry 'tarnscan --help' for more information.\n", parsed.error.c_str());
        return tarnscan::kExitUsage;
    }
    const tarnscan::CommandLine& options = parsed.options;
    if (options.help) {
        std::fputs(tarnscan::UsageText().c_str(), stdout);
        if (options.device.empty()) return tarnscan::kExitSuccess;
    }
    if (options.version && !options.help) {
        std::printf("tarnscan %s\n", TARNSCAN_VERSION);
        return tarnscan::kExitSuccess;
    }
    if (options.listDevices && !options.help) {
        if (options.deviceListFormat.empty()) {
            tarnscan::PrintDevices(stdout);
        } else {
            tarnscan::PrintDevicesFormatted(options.deviceListFormat, stdout);
        }
        return tarnscan::kExitSuccess;
    }
    tarnscan::InstallInterruptHandler();
    return Run(options);
}
