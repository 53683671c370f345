// `talven-setup log`: the usage records as CSV, of installations or of the
// system log's export, and their totals per user, application, month or
// day.
#pragma once

#include <ostream>

#include "setup/commands.h"

namespace setup {

int RunLog(const CommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace setup
