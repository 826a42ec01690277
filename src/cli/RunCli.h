#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace cli
{
struct TCliStop;
}

namespace cli
{

constexpr int kExitSuccess = 0;
constexpr int kExitUsage = 1;  // a usage error or a margin that leaves no room; nothing written
constexpr int kExitFailed = 2; // the conversion failed; an existing file was left as it was
constexpr int kExitSignalBase = 128; // stopped by a signal: 128 + its number

// Text as velmora-cli prints it, on a terminal and in a log alike: every control character
// (C0, DEL and the C1 range, raw or in UTF-8) and every byte that is not part of well-formed
// UTF-8 is written as \xNN, so that a file name cannot move the cursor, rewrite the screen or
// the window title; any other text, UTF-8 included, is unchanged. Every message that names a
// file goes through it.
std::string PrintableText(std::string_view text);

// velmora-cli: reads the arguments, converts, and reports on out (written files, help,
// version) and err (progress bar when errIsTerminal, warnings, errors). Returns the exit
// status. Never throws. A stop request in stop (set by a signal) ends the conversion after
// the picture in hand with 128 + the signal's number.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           bool errIsTerminal = false, TCliStop* stop = nullptr);

} // namespace cli
