#include "scan_job.h"

#include <memory>
#include <string>

#include "batch_names.h"
#include "earlier_runs.h"
#include "exit_codes.h"
#include "file_system.h"
#include "image_writer.h"
#include "interrupt.h"
#include "output_file.h"
#include "progress_bar.h"

namespace tarnscan {

namespace {

using tarnwick::source::Failure;
using tarnwick::source::FailureKind;

class ScanJob {
public:
    ScanJob(const CommandLine& options, ScannerSession& session, bool showProgress, std::FILE* messages)
        : options_(options), session_(session), progress_(messages), showProgress_(showProgress),
          messages_(messages), format_(ResolveFormat(options)) {}

    int Run() { return options_.batch ? RunBatch() : RunSinglePage(); }

private:
    int Report(int exitCode, const std::string& message) {
        std::fprintf(messages_, "tarnscan: %s\n", message.c_str());
        return exitCode;
    }

    int ExitCodeFor(PageOutcome outcome) {
        switch (outcome) {
            case PageOutcome::Complete: return kExitSuccess;
            case PageOutcome::Cancelled: return kExitCancelled;
            case PageOutcome::WriteFailed: return kExitOutputFailed;
            case PageOutcome::ScanFailed: break;
        }
        return kExitScanFailed;
    }

    // Scans one page into `path` (empty: standard output). The file of an unfinished page is removed.
    PageOutcome ScanInto(const std::string& path, const std::string& label, std::string& error) {
        TidyAfterEarlierRuns(path, true, messages_);
        std::unique_ptr<OutputFile> output = OutputFile::Open(path, messages_, error);
        if (!output) return InterruptRequested() ? PageOutcome::Cancelled : PageOutcome::WriteFailed;
        // libtiff goes back to fill in offsets; a pipe cannot.
        if (format_ == ImageFileFormat::Tiff && !os::IsSeekable(output->Stream())) {
            error = "TIFF needs an output it can seek in, and " + output->Name() +
                    " cannot seek (a pipe?): give -o FILE, or choose --format pnm or png";
            return PageOutcome::WriteFailed;
        }
        std::unique_ptr<ImageWriter> writer = CreateImageWriter(format_, output->Stream(), options_.pdfPages);
        if (!writer) {
            error = std::string("this build cannot write ") + FormatExtension(format_) + " files";
            return PageOutcome::WriteFailed;
        }
        PageOutcome outcome = ScanPageInto(*writer, label, error);
        if (outcome == PageOutcome::WriteFailed) output->ExplainWriteFailure(error);
        if (outcome == PageOutcome::Complete && !output->Keep(error)) outcome = PageOutcome::WriteFailed;
        if (outcome == PageOutcome::Cancelled) {
            error = output->InPlace() ? "cancelled; the part of the page already written to " + output->Name() +
                                            " is incomplete"
                                      : "cancelled; the page in progress was not kept";
        }
        return outcome;
    }

    PageOutcome ScanPageInto(ImageWriter& writer, const std::string& label, std::string& error) {
        if (showProgress_) progress_.Start(label);
        const PageOutcome outcome =
            session_.ScanPage(writer, showProgress_ ? &ProgressBar::Callback : nullptr, InterruptRequested, error);
        if (showProgress_) progress_.Finish();
        return outcome;
    }

    // A feed that brought no sheet: an empty feeder has its own exit code, a jam or a lost link
    // is a failed scan.
    int ReportRefusedFeed(const Failure& failure) {
        return Report(failure.kind == FailureKind::NoDocuments ? kExitFeederEmpty : kExitScanFailed, failure.message);
    }

    int RunSinglePage() {
        const bool fromFeeder = options_.settings.source == ScanSource::Adf;
        Failure failure;
        if (fromFeeder && !session_.Feed(failure)) return ReportRefusedFeed(failure);
        std::string error;
        PageOutcome outcome = ScanInto(options_.outputFile, "Scanning", error);
        if (fromFeeder) session_.Eject();
        return outcome == PageOutcome::Complete ? kExitSuccess : Report(ExitCodeFor(outcome), error);
    }

    // --batch-prompt: the user presses Enter, ends the batch (end of input) or interrupts.
    LineWait WaitForPage(std::uint32_t number) {
        std::fprintf(messages_, "tarnscan: place page %u on the glass and press Enter (Ctrl+D ends the batch)\n",
                     number);
        return WaitForLine();
    }

    // --batch-prompt with the feeder: false when the user ends the batch instead of loading a stack.
    bool WaitForStack() {
        std::fprintf(messages_, "tarnscan: load the document feeder and press Enter (Ctrl+D ends the batch)\n");
        return WaitForLine() == LineWait::Line;
    }

    // The next sheet from the feeder; `failure` says why none came. With --batch-prompt the user
    // loads each stack when asked, and a feeder that brings no sheet asks for the next stack
    // until the user ends the batch, which leaves the feeder taken as empty.
    bool FeedSheet(bool firstSheet, Failure& failure) {
        if (!options_.batchPrompt) return session_.Feed(failure);
        if (!firstSheet && session_.Feed(failure)) return true;
        while (WaitForStack()) {
            if (session_.Feed(failure)) return true;
            std::fprintf(messages_, "tarnscan: %s\n", failure.message.c_str());
        }
        failure = tarnwick::source::JudgeRefusedFeed(std::nullopt);
        return false;
    }

    int RunBatch() {
        // The pattern was checked before the scanner was touched (tarnscan's CheckOutput).
        const std::string pattern = BatchPattern(options_.batchPattern, FormatExtension(format_));
        std::string error;
        // A PDF batch is one document, -o's file, with every page finished before the batch ended.
        const bool oneDocument = format_ == ImageFileFormat::Pdf;
        std::unique_ptr<OutputFile> document;
        std::unique_ptr<DocumentWriter> documentWriter;
        if (oneDocument) {
            document = OutputFile::Open(options_.outputFile, messages_, error);
            if (!document) return Report(kExitOutputFailed, error);
            documentWriter = CreateDocumentWriter(format_, document->Stream(), options_.pdfPages);
        }
        const bool fromFeeder = options_.settings.source == ScanSource::Adf;
        const bool prompting = options_.batchPrompt && !fromFeeder;
        // A feeder batch runs until the feeder is empty, a prompted one until the user ends it;
        // otherwise a flatbed batch scans the page --batch-count times.
        const std::uint32_t limit = options_.batchCount.value_or(fromFeeder || prompting ? UINT32_MAX : 1);
        std::uint32_t written = 0;
        int exitCode = kExitSuccess;
        for (std::uint32_t page = 1; page <= limit; ++page) {
            const std::uint32_t number = options_.batchStart + (page - 1) * options_.batchIncrement;
            if (prompting && WaitForPage(number) == LineWait::EndOfInput) break;
            if (InterruptRequested()) {
                exitCode = Report(kExitCancelled, "cancelled");
                break;
            }
            Failure failure;
            if (fromFeeder && !FeedSheet(page == 1, failure)) {
                // The stack running out ends a batch that has pages.
                if (InterruptRequested()) {
                    exitCode = Report(kExitCancelled, "cancelled");
                } else if (written == 0 || failure.kind != FailureKind::NoDocuments) {
                    exitCode = ReportRefusedFeed(failure);
                }
                break;
            }
            const std::string name = oneDocument ? document->Name() : BatchFileName(pattern, number);
            const std::string label = "Page " + std::to_string(number);
            PageOutcome outcome = oneDocument ? ScanPageInto(*documentWriter, label, error) : ScanInto(name, label, error);
            if (fromFeeder) session_.Eject();
            if (outcome != PageOutcome::Complete) {
                exitCode = Report(ExitCodeFor(outcome), name + ": " + error);
                break;
            }
            ++written;
            if (options_.batchPrint && !oneDocument) {
                std::printf("%s\n", name.c_str());
                std::fflush(stdout);
            }
        }
        if (oneDocument && written > 0) {
            // A batch that failed keeps the pages finished before the failure.
            const bool failed = exitCode != kExitSuccess;
            if (failed && !documentWriter->DropUnfinishedPage()) {
                std::fprintf(messages_, "tarnscan: %s; the PDF with the %u page%s before was not kept\n",
                             documentWriter->Error().c_str(), written, written == 1 ? "" : "s");
                written = 0;
            } else if (!document->Keep(error)) {
                written = 0;
                const int keepFailed = Report(kExitOutputFailed, error);
                if (!failed) exitCode = keepFailed;
            } else {
                if (failed) std::fprintf(messages_, "tarnscan: %s keeps the pages finished before\n", document->Name().c_str());
                if (options_.batchPrint) std::printf("%s\n", document->Name().c_str());
            }
        }
        std::fprintf(messages_, "tarnscan: %u page%s written\n", written, written == 1 ? "" : "s");
        return exitCode;
    }

    const CommandLine& options_;
    ScannerSession& session_;
    ProgressBar progress_;
    bool showProgress_;
    std::FILE* messages_;
    ImageFileFormat format_;
};

}  // namespace

int RunScanJob(const CommandLine& options, ScannerSession& session, bool showProgress, std::FILE* messages) {
    return ScanJob(options, session, showProgress, messages).Run();
}

}  // namespace tarnscan
