#pragma once

#include "pdf/TCompression.h"

#include <string>

namespace convert
{

// Entries of the paper list: rows 0 to 11 of the paper table, then the two special choices.
constexpr int kPaperRowCount = 12;
constexpr int kPaperListCount = kPaperRowCount + 2;
// The special choices sit at the end of the paper list and are found by their place there.
constexpr int kPictureSizeChoice = kPaperListCount - 2;
constexpr int kCustomChoice = kPaperListCount - 1;

// Everything that shapes the output of a conversion: the values of the settings column at the
// moment the job starts. The defaults are those of a first start without a settings file.
struct ConversionSettings
{
    int paperChoice = 4;        // 0..11 a paper row, kPictureSizeChoice, kCustomChoice
    bool landscape = false;     // swaps the sides of a paper row
    int pageWidth = 595;        // points; the page size in force (see ApplyPaperChoice)
    int pageHeight = 842;       // points
    int scale = 100;            // percent; only for the size shown for the picture-size choice
    double margin = 1.0;        // centimetres
    int position = 4;           // 0..8: column = p % 3, row = p / 3
    std::string merge = "None"; // "R x C" or "None"; read by ParseMergeText
    pdf::TCompression compression = pdf::TCompression::Jpeg; // handed to AddImage unchanged
    int quality = 20;                                        // the resolution factor in percent
    bool pageNumbers = false;
    std::string title; // UTF-8 texts of the document information; empty ones are left out
    std::string author;
    std::string subject;
    std::string keywords;
    // The languages a text layer is read in ("eng", "chi_sim+eng"); empty: no text layer, and
    // the documents are exactly those made without text recognition.
    std::string textLanguages;
};

// The texts of the grid list, index 0 ("None") to 15 ("4 x 4").
constexpr int kMergeChoiceCount = 16;
const char* MergeTextOfIndex(int index);

} // namespace convert
