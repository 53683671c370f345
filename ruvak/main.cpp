// Entry point of ruvak: the real platform is linked in; the program logic
// does the rest.
#include "ruvak/report.h"

int main() { return ruvak::RunReportProgram(); }
