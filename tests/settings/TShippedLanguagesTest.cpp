// Checks the language files that ship in resources/Languages against the windows that will
// apply them: every key must reach a real component and property, every design text must be
// translated, list entries must keep their count and meaning, every message must be there, and
// every language needs its file and flag.

#include "convert/PageGrid.h"
#include "settings/TComponentNames.h"
#include "settings/TEditionInfo.h"
#include "settings/TIniFile.h"
#include "settings/TLanguageFile.h"
#include "settings/TLanguageIndex.h"
#include "settings/TTextCodec.h"
#include "settings/TTextTools.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

namespace fs = std::filesystem;

const fs::path kFolder = fs::path(VELMORA_SOURCE_DIR) / "resources" / "Languages";

std::string Lower(std::string text)
{
    for (char& ch : text)
    {
        if (ch >= 'A' && ch <= 'Z')
        {
            ch = static_cast<char>(ch + 32);
        }
    }
    return text;
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
    {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The code points of valid UTF-8 text.
std::vector<char32_t> CodePoints(const std::string& utf8)
{
    std::vector<char32_t> result;
    for (std::size_t i = 0; i < utf8.size();)
    {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length && i + k < utf8.size(); ++k)
        {
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        result.push_back(cp);
        i += length;
    }
    return result;
}

// Han characters, CJK punctuation, kana, Hangul and the full-width forms ("，", "（").
bool IsCjk(char32_t cp)
{
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

bool HasCjk(const std::string& utf8)
{
    for (char32_t cp : CodePoints(utf8))
    {
        if (IsCjk(cp))
        {
            return true;
        }
    }
    return false;
}

// The lines of a text, split at any of the end-of-line characters in ends (so "\r\n" with
// ends "\r\n" gives an empty line between); a last line without an end is included.
std::vector<std::string> SplitLines(const std::string& text, const char* ends)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find_first_of(ends, start);
        if (end == std::string::npos)
        {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The section names of an INI text, in file order (header lines only; the reader does the rest).
std::vector<std::string> SectionNames(const std::string& text)
{
    std::vector<std::string> names;
    for (const std::string& untrimmed : SplitLines(text, "\r\n"))
    {
        const std::string line = Trim(untrimmed);
        if (!line.empty() && line.front() == '[' && line.find(']') != std::string::npos)
        {
            names.push_back(Trim(line.substr(1, line.find(']') - 1)));
        }
    }
    return names;
}

} // namespace

namespace
{

using settings::TEdition;

std::string ReadText(const fs::path& path)
{
    const auto bytes = testsupport::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The names as Lug.idx lists them, whether or not the program will offer them.
std::vector<std::string> ListedNames()
{
    std::vector<std::string> names;
    for (const std::string& line : SplitLines(ReadText(kFolder / "Lug.idx"), "\r\n"))
    {
        const std::string name = Trim(line);
        if (!name.empty())
        {
            names.push_back(name);
        }
    }
    return names;
}

TEST(TShippedLanguages, IndexOffersEveryListedLanguageWithFileAndFlag)
{
    const std::vector<std::string> listed = ListedNames();
    EXPECT_NE(std::find(listed.begin(), listed.end(), "English"), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Chinese"), listed.end());
    for (const auto& name : listed)
    {
        EXPECT_TRUE(fs::is_regular_file(kFolder / (name + ".isl"))) << name;
        EXPECT_TRUE(fs::is_regular_file(kFolder / (name + ".bmp"))) << name;
    }
    // Both builds offer every listed name, in order, each with one flag picture of its own.
    for (const TEdition edition : {TEdition::Current, TEdition::Earlier})
    {
        const auto offered = settings::TLanguageIndex::Read(kFolder, edition);
        ASSERT_EQ(offered.size(), listed.size());
        for (std::size_t i = 0; i < offered.size(); ++i)
        {
            EXPECT_EQ(offered[i].name, listed[i]);
            EXPECT_EQ(offered[i].tag, static_cast<int>(i));
            EXPECT_FALSE(offered[i].flagFile.empty()) << listed[i];
            EXPECT_EQ(offered[i].flagPictures, 1) << listed[i];
            EXPECT_EQ(offered[i].firstFlagPicture, static_cast<int>(i)) << listed[i];
        }
    }
}

class ShippedLanguage : public testing::TestWithParam<std::string>
{
protected:
    fs::path File() const { return kFolder / (GetParam() + ".isl"); }
    settings::TIniFile Ini() const { return settings::TIniFile::Load(File()); }
};

TEST_P(ShippedLanguage, IsUtf8WithKnownSectionsEachOnce)
{
    const std::string text = ReadText(File());
    // Anything else would be taken for GB18030 and every accent would come out garbled.
    EXPECT_TRUE(settings::TTextCodec::IsValidUtf8(text));
    std::set<std::string> seen;
    for (const auto& section : SectionNames(text))
    {
        EXPECT_TRUE(section == "Messages" || settings::FindWindowInfo(section) != nullptr)
            << section;
        // A second section of the same name is never read.
        EXPECT_TRUE(seen.insert(Lower(section)).second) << "repeated [" << section << "]";
    }
}

TEST_P(ShippedLanguage, KeysReachComponentsAndPropertiesTheWindowsHave)
{
    const settings::TIniFile ini = Ini();
    for (const auto& window : settings::Windows())
    {
        std::set<std::pair<std::string, std::string>> seen;
        for (const auto& line : settings::TLanguageFile::WindowSection(ini, window.section))
        {
            const std::string where = window.section + ": " + line.component + "." + line.property;
            EXPECT_TRUE(settings::IsKnownComponent(window.section, line.component)) << where;
            EXPECT_TRUE(settings::IsKnownProperty(window.section, line.component, line.property))
                << where;
            // A repeated key is read with the first value twice: the later one is lost.
            EXPECT_TRUE(seen.insert({Lower(line.component), Lower(line.property)}).second)
                << where << " set twice";
            // A whole-number property that is no number stops the rest of the section.
            if (settings::PropertyKindOf(line.property) == settings::TPropertyKind::WholeNumber)
            {
                EXPECT_TRUE(settings::TIniFile::ParseInteger(line.value).has_value())
                    << where << "=" << line.value;
            }
        }
    }
}

TEST_P(ShippedLanguage, TranslatesEveryDesignText)
{
    const settings::TIniFile ini = Ini();
    for (const auto& window : settings::Windows())
    {
        std::map<std::pair<std::string, std::string>, std::string> values;
        for (const auto& line : settings::TLanguageFile::WindowSection(ini, window.section))
        {
            values.emplace(std::make_pair(Lower(line.component), Lower(line.property)), line.value);
        }
        for (const auto& component : window.components)
        {
            for (const auto& text : component.texts)
            {
                if (!text.translated)
                {
                    continue;
                }
                const auto found = values.find({Lower(component.name), Lower(text.property)});
                const std::string where =
                    window.section + ": " + component.name + "." + text.property;
                ASSERT_NE(found, values.end())
                    << where << " (design text \"" << text.text << "\") is not translated";
                EXPECT_FALSE(Trim(found->second).empty()) << where;
            }
        }
    }
}

// The lists are read by position (paper sizes, anchors, compression codes) or parsed (grid):
// a translation must keep every entry in its place.
TEST_P(ShippedLanguage, ListsKeepTheirEntries)
{
    const settings::TIniFile ini = Ini();
    for (const auto& window : settings::Windows())
    {
        for (const auto& line : settings::TLanguageFile::WindowSection(ini, window.section))
        {
            if (settings::PropertyKindOf(line.property) != settings::TPropertyKind::StringList)
            {
                continue;
            }
            const auto design = settings::DesignText(window.section, line.component, line.property,
                                                     TEdition::Current);
            ASSERT_TRUE(design.has_value()) << line.component;
            const auto designEntries = settings::TTextTools::SplitText(*design);
            const auto entries = settings::TTextTools::SplitText(line.value);
            ASSERT_EQ(entries.size(), designEntries.size()) << line.component;
            for (std::size_t i = 0; i < entries.size(); ++i)
            {
                EXPECT_FALSE(Trim(entries[i]).empty()) << line.component << " entry " << i;
                if (Lower(line.component) == "comboboxmerge")
                {
                    EXPECT_EQ(convert::ParseMergeText(entries[i]),
                              convert::ParseMergeText(designEntries[i]))
                        << "\"" << entries[i] << "\" is not \"" << designEntries[i] << "\"";
                }
            }
        }
    }
}

TEST_P(ShippedLanguage, HasEveryMessageOfBothBuildsAndNoOther)
{
    const settings::TIniFile ini = Ini();
    std::set<std::string> known;
    for (const TEdition edition : {TEdition::Current, TEdition::Earlier})
    {
        for (const auto& message : settings::EditionInfo(edition).messages)
        {
            known.insert(Lower(std::string(message.key)));
            const std::string key(message.key);
            ASSERT_TRUE(ini.KeyExists("Messages", key)) << key << " is missing";
            const std::string text = ini.ReadString("Messages", key, "");
            EXPECT_FALSE(Trim(text).empty()) << key;
            // "%1" stands for the picture count or the version.
            if (message.text.find("%1") != std::string_view::npos)
            {
                EXPECT_NE(text.find("%1"), std::string::npos) << key << "=" << text;
            }
        }
    }
    for (const auto& key : ini.ReadSectionKeys("Messages"))
    {
        EXPECT_TRUE(known.count(Lower(Trim(key))) == 1) << "unknown message " << key;
    }
}

std::uint32_t Le(const std::vector<std::uint8_t>& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
    {
        value = (value << 8) | bytes.at(at + i);
    }
    return value;
}

TEST_P(ShippedLanguage, FlagIsAnEighteenByThirteenBitmapFramedInMagenta)
{
    const auto bytes = testsupport::ReadFileBytes(kFolder / (GetParam() + ".bmp"));
    ASSERT_GE(bytes.size(), 54U);
    ASSERT_EQ(bytes[0], 'B');
    ASSERT_EQ(bytes[1], 'M');
    EXPECT_EQ(Le(bytes, 2, 4), bytes.size());
    ASSERT_EQ(Le(bytes, 14, 4), 40U); // BITMAPINFOHEADER
    const auto width = static_cast<std::int32_t>(Le(bytes, 18, 4));
    const auto height = static_cast<std::int32_t>(Le(bytes, 22, 4));
    ASSERT_EQ(width, 18);
    ASSERT_EQ(height, 13); // bottom-up, as every reader takes it
    ASSERT_EQ(Le(bytes, 26, 2), 1U);
    ASSERT_EQ(Le(bytes, 28, 2), 24U);
    ASSERT_EQ(Le(bytes, 30, 4), 0U); // no compression
    const std::size_t offset = Le(bytes, 10, 4);
    const std::size_t stride = (18 * 3 + 3) / 4 * 4;
    ASSERT_GE(bytes.size(), offset + stride * 13);

    auto isMagenta = [&](int x, int y)
    {
        const std::size_t at = offset + static_cast<std::size_t>(12 - y) * stride + x * 3;
        return bytes[at] == 255 && bytes[at + 1] == 0 && bytes[at + 2] == 255; // b, g, r
    };
    int drawn = 0;
    for (int y = 0; y < 13; ++y)
    {
        for (int x = 0; x < 18; ++x)
        {
            if (x == 0 || y == 0 || x == 17 || y == 12)
            {
                EXPECT_TRUE(isMagenta(x, y)) << "border pixel " << x << "," << y;
            }
            else if (!isMagenta(x, y))
            {
                ++drawn;
            }
        }
    }
    EXPECT_GT(drawn, 18 * 13 / 2) << "the flag hardly covers its picture";
}

INSTANTIATE_TEST_SUITE_P(TShippedLanguages, ShippedLanguage, testing::ValuesIn(ListedNames()),
                         [](const auto& testInfo) { return testInfo.param; });

// The completeness check above skips texts marked as not translated; none of them may be
// Chinese, or an English user would see it.
TEST(TShippedLanguages, EveryChineseDesignTextIsTranslated)
{
    for (const auto& window : settings::Windows())
    {
        for (const auto& component : window.components)
        {
            for (const auto& text : component.texts)
            {
                EXPECT_TRUE(text.translated || !HasCjk(text.text))
                    << window.section << ": " << component.name << "." << text.property;
            }
        }
    }
}

TEST(TShippedLanguages, EnglishShowsNoChineseCharacter)
{
    std::size_t lineNumber = 1;
    for (const std::string& line : SplitLines(ReadText(kFolder / "English.isl"), "\n"))
    {
        EXPECT_FALSE(HasCjk(line)) << "English.isl line " << lineNumber << ": " << line;
        ++lineNumber;
    }
}

} // namespace
