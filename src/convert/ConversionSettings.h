#pragma once

#include "convert/SettingsChoices.h"
#include "pdf/TCompression.h"

#include <string>

namespace convert
{

// Everything that shapes the output of a conversion: the values of the settings column at the
// moment the job starts. The defaults are those of a first start without a settings file.
struct ConversionSettings
{
    int paperChoice = kDefaultPaperChoice; // 0..11 a paper row, kPictureSizeChoice, kCustomChoice
    bool landscape = false;                // swaps the sides of a paper row
    int pageWidth = 595;                   // points; the page size in force (see ApplyPaperChoice)
    int pageHeight = 842;                  // points
    int scale = 100;                // percent; only for the size shown for the picture-size choice
    double margin = 1.0;            // centimetres
    int position = kCentrePosition; // 0..8: column = p % 3, row = p / 3
    std::string merge = "None";     // "R x C" or "None"; read by ParseMergeText
    pdf::TCompression compression =
        pdf::CompressionOfIndex(kDefaultCompressionChoice); // handed to AddImage unchanged
    int quality = 20;                                       // the resolution factor in percent
    // JPEG files that PDF readers show as they stand go in unchanged (their own bytes, turned
    // when drawn), whatever the resolution factor and the compression say.
    bool keepJpeg = false;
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
const char* MergeTextOfIndex(int index);

} // namespace convert
