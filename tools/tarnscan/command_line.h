// The program's options, in the conventions of the common command-line scanner programs:
// short and long forms, "--name=value" or "--name value", unique abbreviations of long
// names and of choice values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan_settings.h"
#include "settings_catalogue.h"

namespace tarnscan {

// The command line speaks in the caller layer's settings.
using tarnwick::source::AreaRequest;
using tarnwick::source::FocusRequest;
using tarnwick::source::ModeName;
using tarnwick::source::ScanMode;
using tarnwick::source::ScanSettings;
using tarnwick::source::ScanSource;
using tarnwick::source::SourceName;

enum class ImageFileFormat { Pnm, Png, Tiff, Jpeg, Pdf };
// How a PDF stores its pages: exactly as scanned (Flate), or as JPEG.
enum class PdfPages { Lossless, Jpeg };

struct CommandLine {
    bool help = false;
    bool version = false;
    bool verbose = false;
    bool listDevices = false;
    std::string deviceListFormat;  // -f: one line per device by this format; empty: the plain list
    bool info = false;
    bool allOptions = false;
    bool paperSize = false;
    bool dontScan = false;

    std::string device;      // simulator profile or port library path; empty: the default scanner
    std::string driverPath;  // empty: the driver built beside this program

    ScanSettings settings;
    std::optional<std::uint32_t> depth;  // 1, 8 or 16: with --mode, chooses settings.mode
    std::optional<ImageFileFormat> format;
    PdfPages pdfPages = PdfPages::Lossless;
    std::string outputFile;  // empty: standard output
    bool progress = false;

    bool batch = false;
    std::string batchPattern;  // empty: "out%d." and the format's extension
    std::optional<std::uint32_t> batchCount;
    std::uint32_t batchStart = 1;
    std::uint32_t batchIncrement = 1;
    bool batchPrompt = false;
    bool batchPrint = false;

    std::optional<FocusRequest> focus;
    bool resolutionGiven = false;  // else the scanner's default, known once it is open
    bool gammaGiven = false;

    // Any of these asks for something other than a scan (--dont-scan checks one).
    bool WantsScan() const { return !help && !version && !listDevices && !info && !allOptions && !paperSize; }
};

struct ParseResult {
    CommandLine options;
    std::string error;  // empty when the command line is valid
    bool Ok() const { return error.empty(); }
};

// Parses the arguments after the program name.
ParseResult ParseCommandLine(const std::vector<std::string_view>& arguments);

// The file format: --format, else the extension of the output file (or of the batch pattern),
// else PNM.
ImageFileFormat ResolveFormat(const CommandLine& options);

// What the command line asks that will not do what the user may think: a --format that differs
// from the output file's extension, options without effect in the chosen mode.
std::vector<std::string> CommandLineWarnings(const CommandLine& options);

// The catalogue's gamma values as --gamma takes them ("1.0", "2.2", ...), joined by `separator`.
std::string GammaList(std::string_view separator);

// "pnm", "png", "tiff", "jpg", "pdf".
const char* FormatExtension(ImageFileFormat format);

// The --help text.
std::string UsageText();

}  // namespace tarnscan
