// A scan as the user asked for it: one page into the output file, or a batch (feeder pages until
// the feeder is empty, or --batch-count pages), each page into its own file.
#pragma once

#include <cstdio>

#include "command_line.h"
#include "scanner_session.h"

namespace tarnscan {

using tarnwick::source::PageOutcome;
using tarnwick::source::ScannerSession;

// Runs the scan on a prepared session and returns the exit code. Messages go to `messages`;
// the progress bar too when `showProgress` is set.
int RunScanJob(const CommandLine& options, ScannerSession& session, bool showProgress, std::FILE* messages);

}  // namespace tarnscan
