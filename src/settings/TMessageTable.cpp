/*
 * Keeps one text per message key of an edition, in a vector that runs parallel to the edition's
 * message list, so index i of the list and of m_texts name the same message. Load or LoadMessages
 * fills every slot and sets the loaded flag. Text finds a key's index by a case-insensitive linear
 * search, and Format builds on Text.
 */
#include "settings/TMessageTable.h"

#include "settings/TEditionInfo.h"
#include "settings/TIniFile.h"
#include "settings/TTextTools.h"

#include <stdexcept>

namespace settings
{

namespace
{

constexpr std::string_view kSection = "Messages";

} // namespace

TMessageTable::TMessageTable(TEdition edition)
    : m_edition(edition), m_texts(EditionInfo(edition).messages.size())
{
}

void TMessageTable::Load(const TIniFile& languageFile)
{
    const auto& messages = EditionInfo(m_edition).messages;
    for (std::size_t i = 0; i < messages.size(); ++i)
        m_texts[i] = languageFile.ReadString(kSection, messages[i].key, messages[i].text);
    m_loaded = true;
}

void TMessageTable::LoadMessages(const std::filesystem::path& languageFile)
{
    TIniFile file;
    try
    {
        file = TIniFile::Load(languageFile);
    }
    catch (const EIniError&)
    {
        // An unreadable language file is a missing one: every key keeps its default.
    }
    // Load runs after a failed read too, on an empty document, so every default is taken and
    // m_loaded still becomes true.
    Load(file);
}

const std::string& TMessageTable::Text(std::string_view key) const
{
    const auto& messages = EditionInfo(m_edition).messages;
    // When two keys differ only in case, the first one in the list wins.
    for (std::size_t i = 0; i < messages.size(); ++i)
        if (TTextTools::SameName(messages[i].key, key))
            return m_texts[i];
    throw std::out_of_range("The message table of this build has no key \"" + std::string(key) +
                            "\".");
}

std::string TMessageTable::Format(std::string_view key, std::string_view argument) const
{
    // Going through Text means an unknown key throws before any replacement is made.
    return TTextTools::ReplaceText(Text(key), "%1", argument);
}

std::vector<std::string_view> TMessageTable::Keys() const
{
    std::vector<std::string_view> keys;
    for (const auto& message : EditionInfo(m_edition).messages)
        keys.push_back(message.key);
    return keys;
}

} // namespace settings
