// velmora-cli-docs: writes velmora-cli's manual page and shell completions, made from its option
// table, into a folder. Run by the build; not installed.
//   velmora-cli-docs FOLDER DATE      (DATE of the release, YYYY-MM-DD, for the manual page)
#include "cli/TCliDocs.h"
#include "platform/TVersion.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace
{

// Writes the file only when its contents change, so that what depends on it is not made again.
bool WriteIfChanged(const std::filesystem::path& file, const std::string& text)
{
    {
        std::ifstream in(file, std::ios::binary);
        if (in && std::string(std::istreambuf_iterator<char>(in), {}) == text)
            return true;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
    {
        std::cerr << "velmora-cli-docs: cannot write " << file << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "Usage: velmora-cli-docs FOLDER DATE\n";
        return 1;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const bool written =
        WriteIfChanged(folder / "velmora-cli.1", cli::ManPage(platform::kVersion, argv[2])) &&
        WriteIfChanged(folder / "velmora-cli", cli::BashCompletion()) &&
        WriteIfChanged(folder / "_velmora-cli", cli::ZshCompletion()) &&
        WriteIfChanged(folder / "velmora-cli.fish", cli::FishCompletion());
    return written ? 0 : 1;
}
