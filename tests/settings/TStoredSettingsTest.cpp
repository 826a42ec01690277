/*
 * Tests how stored settings go between structure and INI file for the Current and Earlier
 * editions. LoadSettings and SaveSettings work on a file path, while ReadSettings and
 * WriteSettings work on an in-memory TIniFile. The tests cover defaults without a file, the exact
 * layout of a new file, how out-of-range or malformed values are fitted on load, in-place rewrites
 * that keep unknown keys, comments, line endings and foreign bytes, files shared between the two
 * editions, the consistency of the key table, and saves that fail without harming the old file.
 */
#include "settings/TStoredSettings.h"
#include "settings/TEditionInfo.h"
#include "settings/TIniFile.h"
#include "settings/TTextTools.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <unistd.h>

using settings::TEdition;
using settings::TIniFile;
using settings::TStoredSettings;
using testsupport::ReadFileText;
using testsupport::TTempDir;
using testsupport::WriteFileText;

namespace settings
{
// Lives in namespace settings so gtest finds it by argument lookup when an EXPECT_EQ on two
// TStoredSettings fails; most fields are labelled by their file key names so the differing key is
// easy to spot.
void PrintTo(const TStoredSettings& s, std::ostream* os)
{
    *os << "{language=" << s.language << " updatePosition=" << s.updatePosition
        << " pictureFolder=" << s.pictureFolder << " outputFolder=" << s.outputFolder
        << " Cop=" << s.compression << " Size=" << s.paperSize << " Hor=" << s.landscape
        << " Scale=" << s.scale << " Width=" << s.customWidth << " Height=" << s.customHeight
        << " Pos=" << s.position << " Merge=" << s.merge << " Margin=" << s.margin
        << " JPEGQuality=" << s.jpegQuality << " PageNumber=" << s.pageNumbers
        << " KeepJPEG=" << s.keepJpeg << "}";
}
} // namespace settings

namespace
{

// The exact bytes Current writes for default settings into a new file: LANGUAGE first, then the
// OPTION keys in table order with LF endings. Keys that are off by default, such as KeepJPEG and
// OCR, do not appear.
const char* const kFromScratchCurrent = "[LANGUAGE]\n"
                                        "Default=English\n"
                                        "[OPTION]\n"
                                        "CurPath=\n"
                                        "OutPath=\n"
                                        "Cop=4\n"
                                        "Hor=0\n"
                                        "Size=4\n"
                                        "Scale=100\n"
                                        "Width=595\n"
                                        "Height=842\n"
                                        "Pos=4\n"
                                        "Merge=0\n"
                                        "Margin=1\n"
                                        "JPEGQuality=20\n"
                                        "PageNumber=0\n";

TEST(TStoredSettings, FirstStartWithoutFileGivesTheDefaults)
{
    TTempDir dir;
    // The file does not exist, so every field must come from the TStoredSettings defaults.
    const TStoredSettings loaded = settings::LoadSettings(dir / "Options.ini", TEdition::Current);
    EXPECT_EQ(loaded.language, "English");
    EXPECT_EQ(loaded.updatePosition, 0);
    EXPECT_EQ(loaded.pictureFolder, "");
    EXPECT_EQ(loaded.outputFolder, "");
    EXPECT_EQ(loaded.compression, 4);
    EXPECT_EQ(loaded.paperSize, 4);
    EXPECT_FALSE(loaded.landscape);
    EXPECT_EQ(loaded.scale, 100);
    EXPECT_EQ(loaded.customWidth, 595);
    EXPECT_EQ(loaded.customHeight, 842);
    EXPECT_EQ(loaded.position, 4);
    EXPECT_EQ(loaded.merge, 0);
    EXPECT_DOUBLE_EQ(loaded.margin, 1.0);
    EXPECT_EQ(loaded.jpegQuality, 20);
    EXPECT_FALSE(loaded.pageNumbers);
    // Loading alone must never create the settings file.
    EXPECT_FALSE(std::filesystem::exists(dir / "Options.ini"));
}

TEST(TStoredSettings, FileWrittenFromScratchHoldsTheKeysInOrder)
{
    TTempDir dir;
    ASSERT_TRUE(settings::SaveSettings(dir / "Options.ini", TStoredSettings{}, TEdition::Current));
    EXPECT_EQ(ReadFileText(dir / "Options.ini"), kFromScratchCurrent);
}

// Earlier leaves out OutPath and any UPGRADE section, so the values set below must not appear even
// though they are set.
TEST(TStoredSettings, EarlierBuildWritesTwelveOptionKeysWithoutOutPath)
{
    TTempDir dir;
    TStoredSettings values;
    values.outputFolder = "/never/written";
    values.updatePosition = 7;
    ASSERT_TRUE(settings::SaveSettings(dir / "Options.ini", values, TEdition::Earlier));
    EXPECT_EQ(ReadFileText(dir / "Options.ini"), "[LANGUAGE]\n"
                                                 "Default=English\n"
                                                 "[OPTION]\n"
                                                 "CurPath=\n"
                                                 "Cop=4\n"
                                                 "Hor=0\n"
                                                 "Size=4\n"
                                                 "Scale=100\n"
                                                 "Width=595\n"
                                                 "Height=842\n"
                                                 "Pos=4\n"
                                                 "Merge=0\n"
                                                 "Margin=1\n"
                                                 "JPEGQuality=20\n"
                                                 "PageNumber=0\n");
}

// ---- values as the controls take them -----------------------------------------------------

struct TLoadCase
{
    const char* name;
    std::string text;
    // Starts from a default-constructed TStoredSettings; an empty lambda means the stored value is
    // ignored and the default stays.
    void (*expect)(TStoredSettings&); // turns the defaults into the expected values
};
void PrintTo(const TLoadCase& c, std::ostream* os)
{
    *os << c.name;
}

// Per the rows: Scale is fitted to 1..100, JPEGQuality to 0..100, and Margin to 0..10 and rounded
// to one decimal (1.26 gives 1.3). Malformed numbers such as "1,5", "abc" or "yes" keep the
// default. Cop takes hex such as 0x5, but a value outside its list (6) gives the default. Size
// accepts up to 13, Merge up to 15, and any nonzero Hor means landscape.
const std::vector<TLoadCase> kLoadCases = {
    {"scale-500-shows-100", "[OPTION]\nScale=500\n", [](TStoredSettings& s) { s.scale = 100; }},
    {"scale-0-shows-1", "[OPTION]\nScale=0\n", [](TStoredSettings& s) { s.scale = 1; }},
    {"quality-minus-3-shows-0", "[OPTION]\nJPEGQuality=-3\n",
     [](TStoredSettings& s) { s.jpegQuality = 0; }},
    {"quality-101-shows-100", "[OPTION]\nJPEGQuality=101\n",
     [](TStoredSettings& s) { s.jpegQuality = 100; }},
    {"margin-12-shows-10", "[OPTION]\nMargin=12\n", [](TStoredSettings& s) { s.margin = 10.0; }},
    {"margin-1.26-shows-1.3", "[OPTION]\nMargin=1.26\n",
     [](TStoredSettings& s) { s.margin = 1.3; }},
    {"margin-negative-shows-0", "[OPTION]\nMargin=-2\n", [](TStoredSettings& s) { s.margin = 0; }},
    {"margin-not-a-number-default", "[OPTION]\nMargin=1,5\n", [](TStoredSettings&) {}},
    {"cop-hex-0x5-is-lzw", "[OPTION]\nCop=0x5\n", [](TStoredSettings& s) { s.compression = 5; }},
    {"cop-abc-is-jpeg", "[OPTION]\nCop=abc\n", [](TStoredSettings&) {}},
    {"cop-6-outside-list-default", "[OPTION]\nCop=6\n", [](TStoredSettings&) {}},
    {"size-13-custom", "[OPTION]\nSize=13\n", [](TStoredSettings& s) { s.paperSize = 13; }},
    {"size-14-outside-list-default", "[OPTION]\nSize=14\n", [](TStoredSettings&) {}},
    {"size-negative-default", "[OPTION]\nSize=-1\n", [](TStoredSettings&) {}},
    {"pos-9-outside-list-default", "[OPTION]\nPos=9\n", [](TStoredSettings&) {}},
    {"merge-15-last-entry", "[OPTION]\nMerge=15\n", [](TStoredSettings& s) { s.merge = 15; }},
    {"merge-16-outside-list-default", "[OPTION]\nMerge=16\n", [](TStoredSettings&) {}},
    {"hor-2-is-landscape", "[OPTION]\nHor=2\n", [](TStoredSettings& s) { s.landscape = true; }},
    {"width-20000-kept", "[OPTION]\nWidth=20000\nHeight=0\n",
     [](TStoredSettings& s)
     {
         // Width and Height are not fitted: 20000 and even 0 come back unchanged.
         s.customWidth = 20000;
         s.customHeight = 0;
     }},
    {"outpath-absent-is-curpath", "[OPTION]\nCurPath=/pics\n",
     [](TStoredSettings& s) { s.pictureFolder = s.outputFolder = "/pics"; }},
    {"outpath-empty-is-curpath", "[OPTION]\nCurPath=/pics\nOutPath=\n",
     [](TStoredSettings& s) { s.pictureFolder = s.outputFolder = "/pics"; }},
    {"outpath-kept", "[OPTION]\nCurPath=/pics\nOutPath=/out\n",
     [](TStoredSettings& s)
     {
         s.pictureFolder = "/pics";
         s.outputFolder = "/out";
     }},
    {"upgrade-pos-1", "[UPGRADE]\nPos=1\n[OPTION]\nPos=2\n",
     [](TStoredSettings& s)
     {
         // UPGRADE/Pos and OPTION/Pos share a key name but fill different fields.
         s.updatePosition = 1;
         s.position = 2;
     }},
    {"keep-jpeg-on", "[OPTION]\nKeepJPEG=1\n", [](TStoredSettings& s) { s.keepJpeg = true; }},
    {"keep-jpeg-not-a-number-off", "[OPTION]\nKeepJPEG=yes\n", [](TStoredSettings&) {}},
    {"names-any-case-values-quoted",
     "[language]\ndefault = \"Chinese\"\n[option]\nPAGENUMBER='1'\n",
     [](TStoredSettings& s)
     {
         // Section and key names match in any case, spaces around "=" are dropped, and double or
         // single quotes around a value are removed.
         s.language = "Chinese";
         s.pageNumbers = true;
     }},
};

class StoredSettingsLoad : public testing::TestWithParam<TLoadCase>
{
};

TEST_P(StoredSettingsLoad, GivesWhatTheControlsShow)
{
    const TLoadCase& c = GetParam();
    TStoredSettings expected;
    c.expect(expected);
    // Parses the case text in memory, so no file is involved.
    EXPECT_EQ(settings::ReadSettings(TIniFile::FromText(c.text), TEdition::Current), expected);
}

INSTANTIATE_TEST_SUITE_P(TStoredSettings, StoredSettingsLoad, testing::ValuesIn(kLoadCases),
                         testsupport::TCaseName());

// The rewrite keeps the comment, the blank line, CRLF endings, the UPGRADE section and the unknown
// key. Keys already present change in place: Hor=2 becomes 1, Scale=500 becomes 100 and
// Margin=1.26 becomes 1.3. Missing OPTION keys are added at the section's end in table order, and
// the missing LANGUAGE section goes at the end of the file.
TEST(TStoredSettings, SaveWritesBackFittedValuesInPlace)
{
    TTempDir dir;
    const auto file = dir / "Options.ini";
    WriteFileText(file, "; kept\r\n[UPGRADE]\r\nPos=1\r\n\r\n[OPTION]\r\nHor=2\r\nScale=500\r\n"
                        "Margin=1.26\r\nWidth=20000\r\nUnknown=x\r\n");
    const TStoredSettings loaded = settings::LoadSettings(file, TEdition::Current);
    ASSERT_TRUE(settings::SaveSettings(file, loaded, TEdition::Current));
    EXPECT_EQ(ReadFileText(file), "; kept\r\n[UPGRADE]\r\nPos=1\r\n\r\n[OPTION]\r\nHor=1\r\n"
                                  "Scale=100\r\nMargin=1.3\r\nWidth=20000\r\nUnknown=x\r\n"
                                  "CurPath=\r\nOutPath=\r\nCop=4\r\nSize=4\r\nHeight=842\r\n"
                                  "Pos=4\r\nMerge=0\r\nJPEGQuality=20\r\nPageNumber=0\r\n"
                                  "[LANGUAGE]\r\nDefault=English\r\n");
}

TEST(TStoredSettings, BuildsReadEachOthersFiles)
{
    TTempDir dir;
    const auto file = dir / "Options.ini";
    TStoredSettings values;
    values.pictureFolder = "/pics";
    values.outputFolder = "/out";
    values.compression = 2;
    ASSERT_TRUE(settings::SaveSettings(file, values, TEdition::Current));
    // A default save writes no UPGRADE section, so it is added by hand to give a nonzero update
    // position.
    WriteFileText(file, "[UPGRADE]\nPos=3\n" + ReadFileText(file));

    // The earlier build neither reads nor drops the update position and the output folder.
    TStoredSettings earlier = settings::LoadSettings(file, TEdition::Earlier);
    EXPECT_EQ(earlier.updatePosition, 0);
    // OutPath=/out is in the file, yet Earlier does not read it.
    EXPECT_EQ(earlier.outputFolder, "");
    EXPECT_EQ(earlier.pictureFolder, "/pics");
    EXPECT_EQ(earlier.compression, 2);
    earlier.pictureFolder = "/other";
    // Earlier rewrites the file in place, so the OutPath and UPGRADE lines it ignores must
    // survive.
    ASSERT_TRUE(settings::SaveSettings(file, earlier, TEdition::Earlier));
    const TStoredSettings current = settings::LoadSettings(file, TEdition::Current);
    EXPECT_EQ(current.updatePosition, 3);
    EXPECT_EQ(current.outputFolder, "/out");
    EXPECT_EQ(current.pictureFolder, "/other");

    // A file written only by the earlier build: output folder = picture folder, update at start.
    TTempDir other;
    // This file has no OutPath, so Current must take the output folder from CurPath.
    ASSERT_TRUE(settings::SaveSettings(other / "Options.ini", earlier, TEdition::Earlier));
    const TStoredSettings fromEarlier =
        settings::LoadSettings(other / "Options.ini", TEdition::Current);
    EXPECT_EQ(fromEarlier.outputFolder, "/other");
    EXPECT_EQ(fromEarlier.updatePosition, 0);
}

// ---- the table of keys ------------------------------------------------------------------------

// A row copied for a new key and left half-edited shows here: each key once, each field once.
TEST(TStoredSettings, EveryKeyHasOneRowAndEveryRowItsOwnField)
{
    // Checks each unordered pair of rows once.
    const auto keys = settings::SettingKeys();
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        for (std::size_t j = i + 1; j < keys.size(); ++j)
        {
            // Two rows matching under SameName in both section and name would address the same
            // entry in the file.
            const bool sameKey = settings::TTextTools::SameName(keys[i].section, keys[j].section) &&
                                 settings::TTextTools::SameName(keys[i].name, keys[j].name);
            EXPECT_FALSE(sameKey) << keys[i].section << "/" << keys[i].name;
            // Variants compare equal only for the same alternative and the same member pointer,
            // i.e. one field bound by two rows.
            EXPECT_FALSE(keys[i].field == keys[j].field)
                << keys[i].name << " and " << keys[j].name << " hold the same field";
        }
    }
}

// Every key, changed alone to another value within its range, comes back from the file in the
// builds that write and read it, and stays at its default in the others.
TEST(TStoredSettings, EveryKeyRoundTripsInTheBuildsThatKeepIt)
{
    const TStoredSettings defaults;
    for (const settings::TSettingKey& key : settings::SettingKeys())
    {
        for (const TEdition edition : {TEdition::Current, TEdition::Earlier})
        {
            SCOPED_TRACE(std::string(key.section) + "/" + std::string(key.name) +
                         (edition == TEdition::Current ? " current" : " earlier"));
            // A key must come back if it is written at all and, when builds is set, the edition's
            // TEditionInfo flag it points to is true; a null builds means every edition.
            const bool kept = key.written != settings::TWritten::Never &&
                              (key.builds == nullptr || settings::EditionInfo(edition).*key.builds);
            TStoredSettings changed;
            // Chooses a value unlike the default. Strings get a non-ASCII folder and bools are
            // flipped. Keep-type keys get default+7 because they are not fitted. Other keys get
            // their maximum, or their minimum when the default already equals the maximum, so a
            // default Scale of 100 with a maximum of 100 would get the minimum.
            std::visit(
                [&](auto field)
                {
                    using T = std::remove_reference_t<decltype(changed.*field)>;
                    if constexpr (std::is_same_v<T, std::string>)
                        changed.*field = "/a folder/ü";
                    else if constexpr (std::is_same_v<T, bool>)
                        changed.*field = !(defaults.*field);
                    else if (key.outOfRange == settings::TOutOfRange::Keep)
                        changed.*field = defaults.*field + 7;
                    else
                        changed.*field = static_cast<T>(
                            defaults.*field == static_cast<T>(key.maximum) ? key.minimum
                                                                           : key.maximum);
                },
                key.field);
            // A fresh in-memory file, so only what WriteSettings produces is read back.
            TIniFile file;
            settings::WriteSettings(file, changed, edition);
            const TStoredSettings read = settings::ReadSettings(file, edition);
            std::visit(
                [&](auto field)
                {
                    EXPECT_EQ(read.*field, kept ? changed.*field : defaults.*field);
                    // Guards against a chosen value equal to the default, which would make the
                    // check above pass without testing anything.
                    EXPECT_NE(changed.*field, defaults.*field);
                },
                key.field);
        }
    }
}

// The text layer's keys: absent until it is switched on (files stay as they were), then kept by
// both builds, also when switched off again.
TEST(TStoredSettings, TextLayerKeysAppearOnceSwitchedOnAndBothBuildsKeepThem)
{
    TTempDir dir;
    const auto file = dir / "Options.ini";
    for (const TEdition edition : {TEdition::Current, TEdition::Earlier})
    {
        ASSERT_TRUE(settings::SaveSettings(file, TStoredSettings{}, edition));
        // Both editions keep every OCR key out of a default file.
        EXPECT_EQ(ReadFileText(file).find("OCR"), std::string::npos);
    }
    TStoredSettings on;
    on.textLayer = true;
    on.textLanguages = "chi_sim+eng";
    ASSERT_TRUE(settings::SaveSettings(file, on, TEdition::Current));
    // Once on, the two keys are appended straight after PageNumber.
    EXPECT_NE(ReadFileText(file).find("PageNumber=0\nOCR=1\nOCRLanguages=chi_sim+eng\n"),
              std::string::npos)
        << ReadFileText(file);
    TStoredSettings earlier = settings::LoadSettings(file, TEdition::Earlier);
    EXPECT_TRUE(earlier.textLayer);
    EXPECT_EQ(earlier.textLanguages, "chi_sim+eng");
    // Earlier reads the keys too; switching off must write OCR=0 rather than drop the line, and
    // the languages stay.
    earlier.textLayer = false;
    ASSERT_TRUE(settings::SaveSettings(file, earlier, TEdition::Earlier));
    const TStoredSettings current = settings::LoadSettings(file, TEdition::Current);
    EXPECT_FALSE(current.textLayer);
    EXPECT_EQ(current.textLanguages, "chi_sim+eng");
    EXPECT_NE(ReadFileText(file).find("OCR=0\n"), std::string::npos);
}

TEST(TStoredSettings, TextLanguagesFollowTheWindowsLanguage)
{
    // Only "Chinese" adds another language; every other name shown gives "eng".
    EXPECT_EQ(settings::DefaultTextLanguages("Chinese"), "chi_sim+eng");
    EXPECT_EQ(settings::DefaultTextLanguages("English"), "eng");
    EXPECT_EQ(settings::DefaultTextLanguages("German"), "eng");
    EXPECT_EQ(settings::DefaultTextLanguages("French"), "eng");
}

// ---- saves that fail ------------------------------------------------------------------------

TEST(TStoredSettings, SaveWhereNoFileCanBeMadeFailsSilently)
{
    TTempDir dir;
    // A plain file stands where the settings folder should be, so the folder can't be created.
    WriteFileText(dir / "not-a-folder", "x");
    const auto file = dir / "not-a-folder" / "Options.ini";
    EXPECT_FALSE(settings::SaveSettings(file, TStoredSettings{}, TEdition::Current));
    // The failed save must not replace or touch the file in the way.
    EXPECT_EQ(ReadFileText(dir / "not-a-folder"), "x");
    // Loading from the unreachable path falls back to the defaults.
    EXPECT_EQ(settings::LoadSettings(file, TEdition::Current), TStoredSettings{});
}

TEST(TStoredSettings, SaveCreatesMissingSettingsFolder)
{
    TTempDir dir;
    // Two missing folder levels must be created before the file is written.
    const auto file = dir / "config" / "velmora" / "Options.ini";
    ASSERT_TRUE(settings::SaveSettings(file, TStoredSettings{}, TEdition::Current));
    EXPECT_EQ(ReadFileText(file), kFromScratchCurrent);
}

TEST(TStoredSettings, ReadOnlyFileIsLeftUnchanged)
{
    // Permission bits don't stop root, so this case only means something for other users.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write any file; the disk-full case below covers root";
    TTempDir dir;
    const auto file = dir / "Options.ini";
    WriteFileText(file, "[OPTION]\nCop=1\n");
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    EXPECT_FALSE(settings::SaveSettings(file, TStoredSettings{}, TEdition::Current));
    EXPECT_EQ(ReadFileText(file), "[OPTION]\nCop=1\n");
}

TEST(TStoredSettings, ValueThatCannotBeStoredLeavesTheOldFileWhole)
{
    TTempDir dir;
    const auto file = dir / "Options.ini";
    const std::string old = "[LANGUAGE]\nDefault=Chinese\n[OPTION]\nCop=1\n";
    WriteFileText(file, old);
    TStoredSettings values;
    values.compression = 3;
    // A value holding line breaks can't be stored on one line; the whole save is refused, and no
    // part of it reaches the file.
    values.pictureFolder = "/pics\n[LANGUAGE]\nDefault=Evil"; // a folder name with line breaks
    EXPECT_FALSE(settings::SaveSettings(file, values, TEdition::Current));
    EXPECT_EQ(ReadFileText(file), old);
}

TEST(TStoredSettings, DiskFullDuringSaveLeavesTheOldFileWhole)
{
    TTempDir dir;
    const auto file = dir / "Options.ini";
    const std::string old = "[OPTION]\nCop=1\n";
    WriteFileText(file, old);
    TStoredSettings values;
    // 4000 bytes is well over the 1024-byte size limit below, so the write stops part-way.
    values.pictureFolder = std::string(4000, 'p');

    // The file-size limit makes the write fail part-way, as a full disk would. The child saves,
    // the parent checks.
    const int exitCode = testsupport::RunWithFileSizeLimit(
        1024, [&] { return settings::SaveSettings(file, values, TEdition::Current) ? 1 : 0; });
    // -1 stops the test before any other check.
    ASSERT_NE(exitCode, -1);
    EXPECT_EQ(exitCode, 0) << "the save should have reported failure";
    EXPECT_EQ(ReadFileText(file), old);
    // Only Options.ini may remain: no partly written copy or other file is left after the failure.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"Options.ini"});
}

// A settings file that is not UTF-8 (folder names in Latin-1, as another system wrote them)
// keeps the bytes of every value the user did not change when the program saves; what the user
// changed reads back as it was set.
TEST(TStoredSettings, ValuesInAnotherEncodingKeepTheirBytesWhenUnchanged)
{
    TTempDir dir;
    // CurPath and OutPath hold Latin-1 bytes that are not valid UTF-8, as the comment above says.
    const std::string curPath = "CurPath=/home/ana/Im\xe1genes/Caf\xe9 2024\r\n";
    const std::string outPath = "OutPath=/home/ana/Documentos/R\xe9sum\xe9s\r\n";
    const std::string comment = "; \xe9"
                                "crit \xe0 la main\r\n";
    const std::string before = "[LANGUAGE]\r\nDefault=English\r\n" + comment + "[OPTION]\r\n" +
                               curPath + outPath + "Cop=4\r\nSize=4\r\n";
    const auto file = dir / "Options.ini";
    WriteFileText(file, before);

    // The user changes the compression only.
    TStoredSettings values = settings::LoadSettings(file, TEdition::Current);
    values.compression = 2;
    ASSERT_TRUE(settings::SaveSettings(file, values, TEdition::Current));
    const std::string after = ReadFileText(file);
    // The unchanged paths keep their bytes and place, and only the Cop line changes in place.
    EXPECT_NE(after.find("[OPTION]\r\n" + curPath + outPath + "Cop=2\r\n"), std::string::npos)
        << after;
    EXPECT_NE(after.find(comment), std::string::npos) << after;
    // Saving again without a change gives the same bytes.
    ASSERT_TRUE(settings::SaveSettings(file, settings::LoadSettings(file, TEdition::Current),
                                       TEdition::Current));
    // A save with no change must give the same bytes again.
    EXPECT_EQ(ReadFileText(file), after);

    // A new output folder (in UTF-8, with Chinese) reads back exactly; the picture folder keeps
    // its bytes.
    values = settings::LoadSettings(file, TEdition::Current);
    // A new UTF-8 value is stored as given and must read back byte for byte.
    values.outputFolder = "/home/ana/\xe6\x96\x87\xe6\xa1\xa3";
    values.language = "Chinese";
    ASSERT_TRUE(settings::SaveSettings(file, values, TEdition::Current));
    const TStoredSettings read = settings::LoadSettings(file, TEdition::Current);
    EXPECT_EQ(read.outputFolder, values.outputFolder);
    EXPECT_EQ(read.language, "Chinese");
    EXPECT_EQ(read.compression, 2);
    // Changing other keys leaves CurPath's original bytes alone.
    EXPECT_NE(ReadFileText(file).find(curPath), std::string::npos) << ReadFileText(file);
}

// Without a stored output folder the picture folder stands for it; it is then written with the
// picture folder's own bytes.
TEST(TStoredSettings, OutputFolderTakenFromThePictureFolderKeepsItsBytes)
{
    TTempDir dir;
    const auto file = dir / "Options.ini";
    // LF endings and no OutPath, so the output folder is taken from CurPath on load.
    WriteFileText(file, "[OPTION]\nCurPath=/srv/scans/\xc9t\xe9\n");
    ASSERT_TRUE(settings::SaveSettings(file, settings::LoadSettings(file, TEdition::Current),
                                       TEdition::Current));
    const std::string after = ReadFileText(file);
    EXPECT_NE(after.find("CurPath=/srv/scans/\xc9t\xe9\n"), std::string::npos) << after;
    // The OutPath line added on save copies CurPath's bytes exactly and uses the file's LF ending.
    EXPECT_NE(after.find("OutPath=/srv/scans/\xc9t\xe9\n"), std::string::npos) << after;
}

} // namespace

namespace
{

// The option of keeping JPEG files comes after the keys of old and stays out of a file until
// it is turned on; from then on both builds write it, on or off.
TEST(TStoredSettings, KeepJpegIsWrittenOnceTurnedOnByBothBuilds)
{
    for (const TEdition edition : {TEdition::Current, TEdition::Earlier})
    {
        // A fresh folder for each edition, so neither loop pass sees the other's file.
        TTempDir dir;
        const auto file = dir / "Options.ini";
        TStoredSettings values;
        ASSERT_TRUE(settings::SaveSettings(file, values, edition));
        // Off by default, so the key stays out of the file.
        EXPECT_EQ(ReadFileText(file).find("KeepJPEG"), std::string::npos);

        values.keepJpeg = true;
        ASSERT_TRUE(settings::SaveSettings(file, values, edition));
        const std::string on = ReadFileText(file);
        // Appended straight after PageNumber once turned on.
        EXPECT_NE(on.find("PageNumber=0\nKeepJPEG=1\n"), std::string::npos) << on;
        EXPECT_TRUE(settings::LoadSettings(file, edition).keepJpeg);
        // The other build reads it and keeps it when it saves.
        const TEdition other = edition == TEdition::Current ? TEdition::Earlier : TEdition::Current;
        TStoredSettings seenByOther = settings::LoadSettings(file, other);
        EXPECT_TRUE(seenByOther.keepJpeg);
        // The other edition saves what it read, and the key must still be on afterwards.
        ASSERT_TRUE(settings::SaveSettings(file, seenByOther, other));
        EXPECT_TRUE(settings::LoadSettings(file, edition).keepJpeg);

        values.keepJpeg = false;
        ASSERT_TRUE(settings::SaveSettings(file, values, edition));
        // Once present, turning it off writes KeepJPEG=0 rather than removing the line.
        EXPECT_NE(ReadFileText(file).find("KeepJPEG=0\n"), std::string::npos);
        EXPECT_FALSE(settings::LoadSettings(file, edition).keepJpeg);
    }
}

} // namespace
