#pragma once

#include <ostream>

namespace cli
{

constexpr int kExitSuccess = 0;
constexpr int kExitUsage = 1;  // a usage error or a margin that leaves no room; nothing written
constexpr int kExitFailed = 2; // the conversion failed; an existing file was left as it was

// velmora-cli: reads the arguments, converts, and reports on out (written files, help,
// version) and err (progress bar when errIsTerminal, warnings, errors). Returns the exit
// status. Never throws.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           bool errIsTerminal = false);

} // namespace cli
