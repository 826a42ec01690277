#pragma once

// The fixed lists and ranges of the settings column. A list's entries stand for codes by their
// place (the paper row, the compression, the anchor, the grid), so every layer that counts on
// them — the paper table, the compression codes, the stored settings, the windows' clamps, the
// design texts, the language files and the command line's names — takes its sizes from here or
// is tied to them by a static_assert. This file includes nothing, so the lower layers may use it.

namespace convert
{

// The paper list: rows 0 to 11 of the paper table, then the two special choices, which are
// found by their place at the end of the list.
constexpr int kPaperRowCount = 12;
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
constexpr int kMaxGridSide = 4;
constexpr int kMergeListCount = kMaxGridSide * kMaxGridSide;

// The ranges of the number fields.
constexpr int kMinPageSide = 1; // points; the page size and the custom size
constexpr int kMaxPageSide = 10000;
constexpr int kMinScale = 1; // per cent
constexpr int kMaxScale = 100;
constexpr double kMaxMargin = 10.0; // centimetres, from 0
constexpr int kMaxQuality = 100;    // per cent, from 0

static_assert(kDefaultPaperChoice >= 0 && kDefaultPaperChoice < kPaperRowCount);
static_assert(kDefaultCompressionChoice >= 0 && kDefaultCompressionChoice < kCompressionListCount);
static_assert(kCentrePosition == kPositionListCount / 2);

} // namespace convert
