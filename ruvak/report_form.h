// The field editors of the report form and its output-file pop-up, shared
// with the tests.
#pragma once

#include <string>

#include "ruvak/report.h"

namespace ruvak {

// "System Usage Report as of December 5, 2026".
std::string DefaultTitle(const platform::DateTime& today);
// Fills the empty texts and unchosen choices of the request with defaults.
void FillFormDefaults(ReportRequest& r, const platform::DateTime& today);

// Edits the end of a text field in place; returns the exit key ([F5] as code
// 5, [RETURN], [ESC], Up or Down).
Key EditText(ReportState& st, int row, int col, int width, std::string& value,
             bool keep_case);
// Whether a digit may follow value in a date field.
bool DateDigitAllowed(const std::string& value, char digit);
// Edits a date field "MM-DD-YY" digit by digit; returns the exit key.
Key EditDate(ReportState& st, int row, int col, std::string& value);
// For output to disk, asks for the file name in a pop-up; true when the
// report may go ahead.
bool AskOutputFile(ReportState& st);

}  // namespace ruvak
