#pragma once
// The road of one run: every stage once, in order, with the run's own console lines.
#include <string>

#include "driver/dialogs.hpp"

namespace driver {

// Runs the whole sequence with the given dialogs and returns the exit status
// (0 complete, 1 cancelled, the quit answer's status). Errors that no stage handles
// propagate to the caller.
int run(const Dialogs& dialogs);

// The temporary PDF's path: `output_file_path` without its last four characters
// (whatever they are; bytes where the text is not UTF-8), then "temp.PDF".
std::string temp_pdf_path(const std::string& output_file_path);

// run() with every error that escapes it written to standard error as the error
// report; returns 1 then.
int run_reporting_errors(const Dialogs& dialogs);

}  // namespace driver
