#pragma once

#include "settings/TComponentNames.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace settings
{

class TIniFile;

// The texts that code composes at run time, by keys beginning with "MS_" (the section
// "Messages" of a language file). Every text is empty until a language has been loaded; a key
// that the language file lacks then holds its built-in Chinese default.
class TMessageTable
{
public:
    explicit TMessageTable(TEdition edition = TEdition::Current);

    // Reads every key of the edition from the section "Messages", each with its default.
    void Load(const TIniFile& languageFile);
    // The same from a language file on disk; a missing or unreadable file gives every default.
    void LoadMessages(const std::filesystem::path& languageFile);

    // The text of a key of this edition (matched without regard to case). Throws
    // std::out_of_range for a key that the edition does not have.
    const std::string& Text(std::string_view key) const;
    // Text with every "%1" replaced by the argument.
    std::string Format(std::string_view key, std::string_view argument) const;

    bool IsLoaded() const { return m_loaded; }
    TEdition Edition() const { return m_edition; }
    // The keys of the edition, in reading order.
    std::vector<std::string_view> Keys() const;

private:
    TEdition m_edition;
    std::vector<std::string> m_texts; // in the order of the edition's keys
    bool m_loaded = false;
};

} // namespace settings
