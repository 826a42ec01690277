#pragma once

#include "settings/TComponentNames.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace settings
{

// The outside updater and the help page: what they are handed, per language.
class TUpdater
{
public:
    // The product name "Velmora" in the language's form (Chinese for exactly "Chinese").
    static std::string ProductName(std::string_view language);
    // Update page and home page of the language's group.
    static std::string UpdatePage(std::string_view language);
    static std::string HomePage(std::string_view language);

    // The six arguments, in order: application window handle (unsigned decimal), product name
    // with every blank turned into "^", version, language, update page, home page.
    static std::vector<std::string> Arguments(std::uint64_t windowHandle, std::string_view language,
                                              TEdition edition);

    // The updater program: the program folder (ending in "/") followed by "upgrade".
    static std::filesystem::path ProgramPath(const std::string& programFolder);

    // Starts the updater detached with the six arguments, without a shell. Gives false (and
    // nothing else happens) when it is missing or cannot be started; never throws.
    static bool Start(const std::string& programFolder, std::uint64_t windowHandle,
                      std::string_view language, TEdition edition);

    // The address of the guide page: the plain Chinese address for "Chinese", else the
    // English address, kept shifted and decoded here.
    static std::string HelpPage(std::string_view language, TEdition edition);
};

} // namespace settings
