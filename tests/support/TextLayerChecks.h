#pragma once

// Reading a document's text layer back with poppler, and rendering with a second renderer
// (MuPDF), for the tests of the searchable text layer.

#include "support/TestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport
{

// One word as pdftotext -bbox reports it: points from the page's top-left corner.
struct TPdfWord
{
    int page = 0; // 1-based
    std::string text;
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
};

// The text of the whole document as pdftotext gives it (reading order, UTF-8).
std::string PdfText(const std::filesystem::path& pdf);
// Every word of the document with its box, from pdftotext -bbox.
std::vector<TPdfWord> PdfWords(const std::filesystem::path& pdf);
// The text with every white space removed (Chinese words come out with or without spaces
// between their characters, depending on the gaps).
std::string WithoutSpaces(const std::string& text);

// Renders one page with MuPDF (mutool draw) as RGB. Fails the current test (and returns an
// empty image) when mutool fails.
TRgbImage RenderPdfPageWithMupdf(const std::filesystem::path& pdf, int page, int dpi);

} // namespace testsupport
