/*
 * Checks the language settings readers against files built in a temporary folder: the index of
 * offered languages with their flag bitmaps, the window sections of a language file, the message
 * table with its built-in defaults for each edition, and the fonts and styles chosen for each
 * language. Each test writes an index, .isl files or bitmaps, then calls the static readers and
 * compares the results with tables of expected values. Parameterised suites draw their cases from
 * vectors, and the PrintTo overloads let gtest show a failing case or line readably.
 */
#include "settings/TIniFile.h"
#include "settings/TLanguageFile.h"
#include "settings/TLanguageIndex.h"
#include "settings/TLanguageLook.h"
#include "settings/TMessageTable.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <sys/stat.h>

using settings::TEdition;
using settings::TIniFile;
using settings::TLanguageEntry;
using settings::TLanguageFile;
using settings::TLanguageIndex;
using settings::TMessageTable;
using settings::TPropertyLine;
using testsupport::TTempDir;
using testsupport::WriteFileBytes;
using testsupport::WriteFileText;

namespace settings
{
// Declared inside namespace settings so gtest finds it by argument-dependent lookup when a
// comparison of TPropertyLine values or vectors fails, printing component, property and value.
void PrintTo(const TPropertyLine& line, std::ostream* os)
{
    *os << "{" << line.component << " | " << line.property << " | " << line.value << "}";
}
} // namespace settings

namespace
{

// A Windows bitmap file header with a BITMAPINFOHEADER (or, when `core`, a BITMAPCOREHEADER)
// and a 24-bit white picture of that size.
std::vector<std::uint8_t> Bitmap(int width, int height, bool core = false)
{
    // Each row holds 3 bytes per pixel, padded up to a multiple of 4: width 18 gives 54, rounded
    // to 56; width 36 gives 108, already aligned.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    // The 14-byte file header comes first, so pixels start at 26 with a core header or 54 with an
    // info header; an 18 by 13 info bitmap is 54 + 56 * 13 = 782 bytes.
    const int headerSize = core ? 12 : 40;
    const int offset = 14 + headerSize;
    const int fileSize = offset + rowBytes * height;
    std::vector<std::uint8_t> bytes;
    // Appends value little-endian in count bytes, lowest first: put(782, 4) writes 0x0E 0x03 0x00
    // 0x00.
    const auto put = [&](std::uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    bytes.push_back('B');
    bytes.push_back('M');
    // File header: total size, four reserved zero bytes, then the offset of the pixel data.
    put(fileSize, 4);
    put(0, 4);
    put(offset, 4);
    put(headerSize, 4);
    // The core header stores width and height in 2 bytes each; the info header uses 4 and adds
    // compression, image size, resolution and colour counts. Both put the width at byte 18.
    if (core)
    {
        put(width, 2);
        put(height, 2);
        put(1, 2);
        put(24, 2);
    }
    else
    {
        put(width, 4);
        put(height, 4);
        put(1, 2);
        put(24, 2);
        put(0, 4);
        put(rowBytes * height, 4);
        put(2835, 4);
        put(2835, 4);
        put(0, 4);
        put(0, 4);
    }
    // Filling the pixel area, padding included, with 0xFF makes every pixel white.
    bytes.resize(static_cast<std::size_t>(fileSize), 0xFF);
    return bytes;
}

// Keeps only the names, in menu order, so one EXPECT_EQ compares a whole result against a case's
// list.
std::vector<std::string> Names(const std::vector<TLanguageEntry>& languages)
{
    std::vector<std::string> names;
    for (const auto& entry : languages)
        names.push_back(entry.name);
    return names;
}

// ---- the language index ---------------------------------------------------------------------

struct TIndexCase
{
    // Case label, printed by the PrintTo overload below.
    const char* name;
    // Exact text written to Lug.idx, line breaks included.
    std::string index;
    // Languages that get a .isl file; an indexed name without one is never offered.
    std::vector<std::string> islFiles;
    TEdition edition;
    std::vector<std::string> offered; // in menu order; the tags are 0, 1, ...
};
void PrintTo(const TIndexCase& c, std::ostream* os)
{
    *os << c.name;
}

// Read across the cases: blanks, tabs and control bytes around a name are trimmed and empty lines
// skipped; a name must start with a letter or underscore and hold only ASCII letters, digits and
// underscores; names clashing with menu item names are dropped, case aside; a repeat differing
// only in case keeps the first spelling.
const std::vector<TIndexCase> kIndexCases = {
    {"blanks-and-empty-lines",
     " English \r\n\r\n\tChinese\x01\n",
     {"English", "Chinese"},
     TEdition::Current,
     {"English", "Chinese"}},
    {"cr-only-line-breaks",
     "English\rChinese\r",
     {"English", "Chinese"},
     TEdition::Current,
     {"English", "Chinese"}},
    {"missing-language-file-not-offered",
     "English\nGerman\nChinese\n",
     {"English", "Chinese"},
     TEdition::Current,
     {"English", "Chinese"}},
    {"not-identifiers-skipped",
     "1st\nEng lish\nFran-cais\n_Old\nDeutsch2\n\xE4\xB8\xAD\n",
     {"1st", "Eng lish", "Fran-cais", "_Old", "Deutsch2", "\xE4\xB8\xAD"},
     TEdition::Current,
     {"_Old", "Deutsch2"}},
    {"menu-item-name-taken",
     "Prev\nR90\nsElAlL\nEnglish\n",
     {"Prev", "R90", "sElAlL", "English"},
     TEdition::Current,
     {"English"}},
    {"convert-menu-names-only-in-current-build",
     "DoS\nDoM\n",
     {"DoS", "DoM"},
     TEdition::Current,
     {}},
    {"earlier-build-has-no-convert-menu",
     "DoS\nDoM\n",
     {"DoS", "DoM"},
     TEdition::Earlier,
     {"DoS", "DoM"}},
    {"repeated-name-offered-once",
     "English\nenglish\nEnglish\n",
     {"English", "english"},
     TEdition::Current,
     {"English"}},
    {"order-of-lines-is-menu-order",
     "Chinese\nEnglish\n",
     {"English", "Chinese"},
     TEdition::Current,
     {"Chinese", "English"}},
};

class LanguageIndexRead : public testing::TestWithParam<TIndexCase>
{
};

// Each .isl gets only an empty [Messages] section, which is enough to count as present.
TEST_P(LanguageIndexRead, OffersUsableNamesInOrder)
{
    const TIndexCase& c = GetParam();
    TTempDir dir;
    WriteFileText(dir / "Lug.idx", c.index);
    for (const auto& name : c.islFiles)
        WriteFileText(dir / (name + ".isl"), "[Messages]\n");
    const auto languages = TLanguageIndex::Read(dir.Path(), c.edition);
    EXPECT_EQ(Names(languages), c.offered);
    for (std::size_t i = 0; i < languages.size(); ++i)
    {
        // Tags number only the offered languages, so a skipped line leaves no gap.
        EXPECT_EQ(languages[i].tag, static_cast<int>(i));
        EXPECT_EQ(languages[i].ComponentName(), "PM_" + languages[i].name);
        EXPECT_EQ(languages[i].languageFile, dir / (languages[i].name + ".isl"));
    }
}

INSTANTIATE_TEST_SUITE_P(TLanguageIndex, LanguageIndexRead, testing::ValuesIn(kIndexCases),
                         testsupport::TCaseName());

// An existing folder without Lug.idx and a folder that does not exist both give an empty list
// rather than an error.
TEST(TLanguageIndex, NoIndexOffersNothing)
{
    TTempDir dir;
    WriteFileText(dir / "English.isl", "");
    EXPECT_TRUE(TLanguageIndex::Read(dir.Path(), TEdition::Current).empty());
    EXPECT_TRUE(TLanguageIndex::Read(dir / "missing", TEdition::Current).empty());
}

// Every offered language takes at least one picture, so firstFlagPicture is the running sum of
// earlier counts: 2, 1, 1, 1, 2 give starts 0, 2, 3, 4, 5. The Skipped bitmap adds nothing because
// its language has no .isl file.
TEST(TLanguageIndex, FlagStripCountsPicturesPerBitmap)
{
    TTempDir dir;
    WriteFileText(dir / "Lug.idx", "English\nSkipped\nChinese\nGerman\nFrench\nDutch\n");
    for (const char* name : {"English", "Chinese", "German", "French", "Dutch"})
        WriteFileText(dir / (std::string(name) + ".isl"), "");
    WriteFileBytes(dir / "English.bmp", Bitmap(36, 13));      // two pictures
    WriteFileBytes(dir / "Skipped.bmp", Bitmap(18, 13));      // its language is not offered
    WriteFileText(dir / "German.bmp", "not a bitmap at all"); // a blank stands in
    WriteFileBytes(dir / "French.bmp", Bitmap(18, 13, /*core=*/true));
    WriteFileBytes(dir / "Dutch.bmp", Bitmap(40, 13)); // two whole pictures
    // Chinese.bmp is missing: a blank stands in.

    const auto languages = TLanguageIndex::Read(dir.Path(), TEdition::Current);
    ASSERT_EQ(Names(languages),
              (std::vector<std::string>{"English", "Chinese", "German", "French", "Dutch"}));
    const std::vector<int> pictures = {2, 1, 1, 1, 2};
    const std::vector<int> first = {0, 2, 3, 4, 5};
    // flagFile stays empty where a blank picture stands in: no Chinese.bmp, and German.bmp is not
    // a bitmap.
    const std::vector<bool> hasFile = {true, false, false, true, true};
    for (std::size_t i = 0; i < languages.size(); ++i)
    {
        SCOPED_TRACE(languages[i].name);
        EXPECT_EQ(languages[i].tag, static_cast<int>(i));
        EXPECT_EQ(languages[i].flagPictures, pictures[i]);
        EXPECT_EQ(languages[i].firstFlagPicture, first[i]);
        EXPECT_EQ(!languages[i].flagFile.empty(), hasFile[i]);
    }
}

TEST(TLanguageIndex, AbsurdlyWideFlagsDoNotWrapThePictureCount)
{
    // Each flag claims the widest bitmap there is (only the header is read); twenty of them
    // hold more pictures than an int counts, so the count saturates instead of going negative.
    TTempDir dir;
    std::string index;
    auto wide = Bitmap(18, 1);
    // Bytes 18 to 21 are the info header's width field; written as FF FF FF 7F they read
    // little-endian as 0x7FFFFFFF, the largest positive 32-bit width.
    for (int i = 18; i < 22; ++i)
        wide[static_cast<std::size_t>(i)] = i == 21 ? 0x7F : 0xFF;
    for (int i = 0; i < 20; ++i)
    {
        const std::string name = "Lang" + std::to_string(i);
        index += name + "\n";
        WriteFileText(dir / (name + ".isl"), "");
        WriteFileBytes(dir / (name + ".bmp"), wide);
    }
    WriteFileText(dir / "Lug.idx", index);
    const auto languages = TLanguageIndex::Read(dir.Path(), TEdition::Current);
    ASSERT_EQ(languages.size(), 20u);
    // Non-decreasing starts show the running sum never wrapped to a negative value.
    for (std::size_t i = 1; i < languages.size(); ++i)
        EXPECT_GE(languages[i].firstFlagPicture, languages[i - 1].firstFlagPicture) << i;
}

TEST(TLanguageIndex, BitmapWidthFromEitherHeader)
{
    TTempDir dir;
    WriteFileBytes(dir / "info.bmp", Bitmap(300, 2));
    WriteFileBytes(dir / "core.bmp", Bitmap(19, 2, /*core=*/true));
    // Cut to 20 bytes, the file ends inside the width field at bytes 18 to 21, so no width can be
    // read.
    auto truncated = Bitmap(18, 13);
    truncated.resize(20);
    WriteFileBytes(dir / "short.bmp", truncated);
    EXPECT_EQ(TLanguageIndex::BitmapWidth(dir / "info.bmp"), 300);
    // The core header's 16-bit field gives the width just as the info header's 32-bit one does.
    EXPECT_EQ(TLanguageIndex::BitmapWidth(dir / "core.bmp"), 19);
    EXPECT_EQ(TLanguageIndex::BitmapWidth(dir / "short.bmp"), std::nullopt);
    EXPECT_EQ(TLanguageIndex::BitmapWidth(dir / "none.bmp"), std::nullopt);
    // A pipe or a folder in place of a flag is no bitmap; reading a pipe must not wait for a
    // writer that never comes.
    ASSERT_EQ(::mkfifo((dir / "pipe.bmp").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.bmp");
    EXPECT_EQ(TLanguageIndex::BitmapWidth(dir / "pipe.bmp"), std::nullopt);
    EXPECT_EQ(TLanguageIndex::BitmapWidth(dir / "folder.bmp"), std::nullopt);
    // The expected counts fit width divided by 18 rounded down, but never below one: 35 gives 1,
    // 54 gives 3, and 10 still gives 1.
    EXPECT_EQ(TLanguageIndex::FlagPicturesForWidth(10), 1);
    EXPECT_EQ(TLanguageIndex::FlagPicturesForWidth(35), 1);
    EXPECT_EQ(TLanguageIndex::FlagPicturesForWidth(54), 3);
}

// Find compares names exactly: case and trailing blanks both count, and a miss returns nullptr.
TEST(TLanguageIndex, FindMatchesTheExactName)
{
    TTempDir dir;
    WriteFileText(dir / "Lug.idx", "English\nChinese\n");
    WriteFileText(dir / "English.isl", "");
    WriteFileText(dir / "Chinese.isl", "");
    const auto languages = TLanguageIndex::Read(dir.Path(), TEdition::Current);
    ASSERT_NE(TLanguageIndex::Find(languages, "Chinese"), nullptr);
    EXPECT_EQ(TLanguageIndex::Find(languages, "Chinese")->tag, 1);
    EXPECT_EQ(TLanguageIndex::Find(languages, "chinese"), nullptr);
    EXPECT_EQ(TLanguageIndex::Find(languages, "Chinese "), nullptr);
    // A stored name becomes root/Languages/name.isl.
    EXPECT_EQ(TLanguageIndex::LanguageFilePath("/opt/velmora/", "English"),
              std::filesystem::path("/opt/velmora/Languages/English.isl"));
    // A name holding a separator, a parent step, an absolute path or nothing at all gives an empty
    // path, so it never reaches outside the Languages folder.
    for (const char* stored : {"../../etc/passwd", "sub/English", "/tmp/x", "", ".."})
        EXPECT_EQ(TLanguageIndex::LanguageFilePath("/opt/velmora/", stored),
                  std::filesystem::path())
            << stored;
}

// ---- window sections ------------------------------------------------------------------------

struct TSplitKeyCase
{
    const char* key;
    // Expected split of key; every case passes the value "v", which must come back unchanged.
    TPropertyLine expected;
};
void PrintTo(const TSplitKeyCase& c, std::ostream* os)
{
    *os << '"' << c.key << '"';
}

class LanguageFileSplitKey : public testing::TestWithParam<TSplitKeyCase>
{
};

TEST_P(LanguageFileSplitKey, ComponentAndProperty)
{
    EXPECT_EQ(TLanguageFile::SplitKey(GetParam().key, "v"), GetParam().expected);
}

// The key splits at its first dot and both halves are trimmed: no dot or a leading dot gives an
// empty component, "Font.Name" stays one property, and a trailing dot gives an empty property.
INSTANTIATE_TEST_SUITE_P(
    TLanguageFile, LanguageFileSplitKey,
    testing::Values(TSplitKeyCase{"BtnConvert.Caption", {"BtnConvert", "Caption", "v"}},
                    TSplitKeyCase{"Caption", {"", "Caption", "v"}},
                    TSplitKeyCase{".Caption", {"", "Caption", "v"}},
                    TSplitKeyCase{" ComboBoxPos . Items ", {"ComboBoxPos", "Items", "v"}},
                    TSplitKeyCase{"LabelCaption.Font.Name", {"LabelCaption", "Font.Name", "v"}},
                    TSplitKeyCase{"BtnHelp.", {"BtnHelp", "", "v"}}));

// The section is found whatever its case, and reading stops at the next section header.
TEST(TLanguageFile, SectionLinesInFileOrderWithTheirValues)
{
    TTempDir dir;
    WriteFileText(dir / "English.isl",
                  "[FrmVelmora]\n"
                  "BtnHelp.Width=wide\n"
                  "BtnHelp.Caption=Help\n"
                  "ComboBoxPos.Items=Top left||Top||Top right||Left||Centre||Right||"
                  "Bottom left||Bottom||Bottom right\n"
                  "Caption = \"Velmora = PDF\" \n"
                  "btnhelp.caption=Second\n"
                  "[FrmPreview]\n"
                  "Caption=Preview\n");
    // A value is trimmed and loses its surrounding quotes. Only the first "=" splits a line, so
    // the one inside the quoted caption stays part of the value.
    const auto lines = TLanguageFile::ReadWindowSection(dir / "English.isl", "frmvelmora");
    const std::vector<TPropertyLine> expected = {
        {"BtnHelp", "Width", "wide"},
        {"BtnHelp", "Caption", "Help"},
        {"ComboBoxPos", "Items",
         "Top left||Top||Top right||Left||Centre||Right||Bottom left||Bottom||Bottom right"},
        {"", "Caption", "Velmora = PDF"},
        {"btnhelp", "caption", "Help"}, // a repeated key is looked up by name: first value
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(TLanguageFile::ReadWindowSection(dir / "English.isl", "FrmEndMsg").empty());
    EXPECT_TRUE(TLanguageFile::ReadWindowSection(dir / "Missing.isl", "FrmVelmora").empty());
}

// ---- the message table ----------------------------------------------------------------------

TEST(TMessageTable, EmptyUntilLoaded)
{
    // A default-constructed table reports itself unloaded, and Text returns an empty string for a
    // known key.
    const TMessageTable table;
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_EQ(table.Text("MS_Info"), "");
}

TEST(TMessageTable, KeysOfEachBuildInReadingOrder)
{
    // Current has 22 keys, Earlier 19. Only Earlier has MS_Ver, and it lacks MS_AllImages,
    // MS_AllFiles, MS_NotWrite and MS_PathNotExist.
    EXPECT_EQ(TMessageTable(TEdition::Current).Keys(),
              (std::vector<std::string_view>{
                  "MS_Processing",   "MS_Opening",  "MS_Info",      "MS_Error",    "MS_Success",
                  "MS_SelImage",     "MS_SaveAs",   "MS_Total",     "MS_Tip1",     "MS_Tip2",
                  "MS_Tip4",         "MS_Tip5",     "MS_Tip6",      "MS_Tip7",     "MS_Tip8",
                  "MS_Custom",       "MS_FirstPic", "MS_AllImages", "MS_AllFiles", "MS_NotWrite",
                  "MS_PathNotExist", "MS_PageInfo"}));
    EXPECT_EQ(TMessageTable(TEdition::Earlier).Keys(),
              (std::vector<std::string_view>{"MS_Processing", "MS_Opening", "MS_Info", "MS_Error",
                                             "MS_Success", "MS_Ver", "MS_SelImage", "MS_SaveAs",
                                             "MS_Total", "MS_Tip1", "MS_Tip2", "MS_Tip4", "MS_Tip5",
                                             "MS_Tip6", "MS_Tip7", "MS_Tip8", "MS_Custom",
                                             "MS_FirstPic", "MS_PageInfo"}));
}

// Keys match whatever their case. Keys absent from the file keep the edition's built-in text, and
// a key outside the edition, such as MS_Ver here, throws std::out_of_range.
TEST(TMessageTable, MissingKeysKeepTheChineseDefaults)
{
    TMessageTable table;
    table.Load(TIniFile::FromText("[Messages]\nMS_Info=Information\n"));
    EXPECT_TRUE(table.IsLoaded());
    EXPECT_EQ(table.Text("MS_Info"), "Information");
    EXPECT_EQ(table.Text("ms_info"), "Information");
    EXPECT_EQ(table.Text("MS_Error"), "错误");
    EXPECT_EQ(table.Text("MS_Processing"), "正在创建PDF...");
    EXPECT_EQ(table.Text("MS_FirstPic"), "图片尺寸");
    EXPECT_EQ(table.Text("MS_PathNotExist"), "输出文件夹不存在。");
    EXPECT_THROW(table.Text("MS_Ver"), std::out_of_range);
}

// Neither a file without [Messages] nor a missing file is an error; both give every default.
TEST(TMessageTable, FileWithoutMessagesOrNoFileGivesAllDefaults)
{
    TTempDir dir;
    WriteFileText(dir / "English.isl", "[FrmVelmora]\nCaption=x\n");
    for (const auto& file : {dir / "English.isl", dir / "Missing.isl"})
    {
        TMessageTable table;
        table.LoadMessages(file);
        EXPECT_EQ(table.Text("MS_Info"), "提示");
        EXPECT_EQ(table.Text("MS_Tip1"), "点击“添加图片”或“打开文件夹”按钮添加图片。");
    }
}

// An empty TIniFile still marks the table loaded, with Earlier's defaults. Format puts its
// argument in place of %1 in the default text.
TEST(TMessageTable, EarlierBuildHasItsOwnDefaults)
{
    TMessageTable table(TEdition::Earlier);
    table.Load(TIniFile());
    EXPECT_EQ(table.Text("MS_Processing"), "正在创建PDF......");
    EXPECT_EQ(table.Text("MS_FirstPic"), "第一幅尺寸");
    EXPECT_EQ(table.Format("MS_Ver", "2.8.0.0"), "版本 2.8.0.0");
    EXPECT_THROW(table.Text("MS_AllFiles"), std::out_of_range);
}

// Every %1 is replaced, and the trailing blank of the stored value is trimmed away.
TEST(TMessageTable, TotalWithTheCountInBothPlaces)
{
    TMessageTable table;
    table.Load(TIniFile::FromText("[Messages]\nMS_Total=%1 pictures (%1 pages), \n"));
    EXPECT_EQ(table.Format("MS_Total", "12"), "12 pictures (12 pages),");
    // Loading again starts over: the value from the previous file does not survive, and the
    // default returns.
    table.Load(TIniFile());
    EXPECT_EQ(table.Format("MS_Total", "3"), "列表中共有 3 个图片，");
}

// ---- the look of a language -----------------------------------------------------------------

struct TLookCase
{
    const char* language;
    TEdition edition;
    // Face name, size and unit expected for the window font.
    settings::TDesignFont windowFont;
    // Bold section labels always pair with the English face choice, and plain ones with the
    // Chinese face choice.
    bool bold;
};
void PrintTo(const TLookCase& c, std::ostream* os)
{
    *os << c.language << (c.edition == TEdition::Earlier ? " (earlier)" : "");
}

class LanguageLook : public testing::TestWithParam<TLookCase>
{
};

// Only the exact name "Chinese" gets the Chinese look; "chinese" and "ChineseTraditional" fall
// back to the look every other language gets.
TEST_P(LanguageLook, FontAndStyleFollowTheExactName)
{
    const TLookCase& c = GetParam();
    const auto look = settings::TLanguageLooks::LookOf(c.language, c.edition);
    EXPECT_EQ(look.windowFont, c.windowFont);
    EXPECT_EQ(look.boldSectionLabels, c.bold);
    EXPECT_EQ(look.face, c.bold ? settings::TFaceChoice::English : settings::TFaceChoice::Chinese);
}

using settings::TFontUnit;
// Current looks give sizes in pixels, Earlier ones in points.
INSTANTIATE_TEST_SUITE_P(
    TLanguageLook, LanguageLook,
    testing::Values(
        TLookCase{"Chinese", TEdition::Current, {"微软雅黑", 20, TFontUnit::Pixels}, false},
        TLookCase{"English", TEdition::Current, {"Tahoma", 16, TFontUnit::Pixels}, true},
        TLookCase{"chinese", TEdition::Current, {"Tahoma", 16, TFontUnit::Pixels}, true},
        TLookCase{"ChineseTraditional", TEdition::Current, {"Tahoma", 16, TFontUnit::Pixels}, true},
        TLookCase{"Chinese", TEdition::Earlier, {"宋体", 9, TFontUnit::Points}, false},
        TLookCase{"German", TEdition::Earlier, {"Tahoma", 8, TFontUnit::Points}, true}));

// Fonts and styles beyond the window font also follow the language in Current. In Earlier, the big
// buttons share the window font, while the status labels do not take it.
TEST(TLanguageLook, VersionLabelAndButtonsOfTheCurrentBuild)
{
    const auto chinese = settings::TLanguageLooks::LookOf("Chinese", TEdition::Current);
    EXPECT_EQ(chinese.versionLabelFont.size, 18);
    EXPECT_EQ(chinese.bigButtonFont.size, 20);
    EXPECT_FALSE(chinese.previewCaptionBold);
    const auto english = settings::TLanguageLooks::LookOf("English", TEdition::Current);
    EXPECT_EQ(english.versionLabelFont.size, 16);
    EXPECT_EQ(english.bigButtonFont.size, 17);
    EXPECT_TRUE(english.previewCaptionBold);
    EXPECT_NE(chinese.applicationTitle, english.applicationTitle);
    const auto earlier = settings::TLanguageLooks::LookOf("English", TEdition::Earlier);
    EXPECT_EQ(earlier.bigButtonFont, earlier.windowFont);
    EXPECT_FALSE(earlier.statusLabelsTakeWindowFont);
}

} // namespace
