#pragma once

// The fixed lists and ranges of the settings column. A list's entries stand for codes by their
// place (the paper row, the compression, the anchor, the grid), so every layer that counts on
// them — the paper table, the compression codes, the stored settings, the windows' clamps, the
// design texts, the language files and the command line's names — takes its sizes from here or
// is tied to them by a static_assert. This file includes standard headers only, so the lower
// layers may use it.

#include <algorithm>
#include <array>
#include <string_view>

namespace convert
{

// The ranges of the number fields.
constexpr int kMinPageSide = 1; // points; the page size and the custom size
constexpr int kMaxPageSide = 10000;
constexpr int kMinScale = 1; // per cent
constexpr int kMaxScale = 100;
constexpr double kMaxMargin = 10.0; // centimetres, from 0
constexpr int kMaxQuality = 100;    // per cent, from 0

struct TPaperRow
{
    const char* name;
    int width; // points, portrait as stored
    int height;
    const char* commandName;      // the name the command line takes and its help shows
    const char* otherCommandName; // another spelling it takes, or ""
};

// The named paper sizes in list order. A new size is a row here and its entry in the language
// files; the language tests point at a file that lacks it.
constexpr auto PaperSizeTable = std::to_array<TPaperRow>({
    {"A0", 2380, 3368, "a0", ""},
    {"A1", 1684, 2380, "a1", ""},
    {"A2", 1190, 1684, "a2", ""},
    {"A3", 842, 1190, "a3", ""},
    {"A4", 595, 842, "a4", ""},
    {"A5", 421, 595, "a5", ""},
    {"A6", 297, 421, "a6", ""},
    {"B5", 501, 709, "b5", ""},
    {"US Letter", 612, 792, "letter", "us-letter"},
    {"US Legal", 612, 1008, "legal", "us-legal"},
    {"US Ledger", 1224, 792, "ledger", "us-ledger"},
    {"US Tabloid", 792, 1224, "tabloid", "us-tabloid"},
});
static_assert(
    std::all_of(PaperSizeTable.begin(), PaperSizeTable.end(),
                [](const TPaperRow& row)
                {
                    return row.name != nullptr && row.name[0] != '\0' &&
                           row.commandName != nullptr && row.commandName[0] != '\0' &&
                           row.otherCommandName != nullptr && row.width >= kMinPageSide &&
                           row.width <= kMaxPageSide && row.height >= kMinPageSide &&
                           row.height <= kMaxPageSide;
                }),
    "a paper row without a name, without a command-line name or with a side the size fields "
    "cannot show");

// The paper list: the rows of the paper table, then the two special choices, which are found by
// their place at the end of the list.
constexpr int kPaperRowCount = static_cast<int>(PaperSizeTable.size());
constexpr int kPaperListCount = kPaperRowCount + 2;
constexpr int kPictureSizeChoice = kPaperListCount - 2;
constexpr int kCustomChoice = kPaperListCount - 1;
constexpr int kDefaultPaperChoice = 4; // A4

// The compression list, in the order of the compression codes: none, RLE, G4 fax, G3 2-D fax,
// JPEG, LZW.
constexpr int kCompressionListCount = 6;
constexpr int kDefaultCompressionChoice = 4; // JPEG

// The position list: nine anchors, row by row from the top left; column = p % 3, row = p / 3.
constexpr int kPositionColumns = 3;
constexpr int kPositionListCount = kPositionColumns * 3;
constexpr int kCentrePosition = 4;

// The grid list: "None", then "R x C" for 1 to 4 rows and columns, one picture alone left out.
// The texts are what the list shows and what ParseMergeText reads.
constexpr int kMaxGridSide = 4;
constexpr int kMergeListCount = kMaxGridSide * kMaxGridSide;
constexpr std::array<std::string_view, kMergeListCount> kMergeTexts = {
    "None",  "1 x 2", "1 x 3", "1 x 4", "2 x 1", "2 x 2", "2 x 3", "2 x 4",
    "3 x 1", "3 x 2", "3 x 3", "3 x 4", "4 x 1", "4 x 2", "4 x 3", "4 x 4"};
static_assert(std::none_of(kMergeTexts.begin(), kMergeTexts.end(),
                           [](std::string_view text) { return text.empty(); }),
              "a grid is counted but its text is not written");

static_assert(kDefaultPaperChoice >= 0 && kDefaultPaperChoice < kPaperRowCount);
static_assert(kDefaultCompressionChoice >= 0 && kDefaultCompressionChoice < kCompressionListCount);
static_assert(kCentrePosition == kPositionListCount / 2);

} // namespace convert
