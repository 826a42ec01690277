#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport
{

// One image drawn on a page: its XObject and where the drawing puts it, in points from the
// page's top-left corner (y downwards), as the cm operators in force at its Do place it.
struct TPdfImageUse
{
    std::string name;   // resource name, e.g. "lm0"
    int pixelWidth = 0; // /Width and /Height of the XObject
    int pixelHeight = 0;
    int bitsPerComponent = 0;
    std::string colorSpace; // "/DeviceRGB", "/DeviceGray", ...
    std::string filter;     // "/DCTDecode", "/CCITTFaxDecode", "" for none, ...
    bool hasSoftMask = false;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

struct TPdfPageView
{
    double width = 0; // from /MediaBox
    double height = 0;
    std::vector<TPdfImageUse> images; // in drawing order
    std::string content;              // the page's content stream, uncompressed
};

// Reads a PDF through qpdf's readable form (qpdf --qdf --object-streams=disable) and returns
// its pages in order. Fails the current test (and returns nothing) when qpdf fails.
std::vector<TPdfPageView> InspectPdf(const std::filesystem::path& pdf);

} // namespace testsupport
