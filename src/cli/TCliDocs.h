#pragma once

#include <string>
#include <vector>

namespace cli
{

// The manual page and the shell completions of velmora-cli, made from the option table
// (CliOptionTable) and the picture formats built in, so that they say what the parser takes.
// velmora-cli-docs writes them when the program is built.

// The extensions of the picture files velmora-cli reads (lower case, no dot, sorted): those
// of the registered formats, without the refused video extensions.
std::vector<std::string> PictureExtensions();

// The manual page velmora-cli(1) in man(7) form; version and date (YYYY-MM-DD) go into its
// title line.
std::string ManPage(const std::string& version, const std::string& date);

// The completion for bash (bash-completion's helpers), zsh and fish.
std::string BashCompletion();
std::string ZshCompletion();
std::string FishCompletion();

} // namespace cli
