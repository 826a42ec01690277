#pragma once

#include "ocr/TGreyImage.h"
#include "pdf/TTextLayer.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace tesseract
{
class TessBaseAPI;
}

namespace ocr
{

// Text recognition could not be set up or could not read a picture.
class ERecognitionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The pixels per inch text recognition reads pictures at, at most, at their placed size: enough
// for the small print of a page, and no slower than it needs to be.
constexpr int kReadingDpi = 300;
// The most pixels a picture is read with, whatever its placed size (about A2 at kReadingDpi).
constexpr double kMaxReadingPixels = 36e6;

// One Tesseract engine loaded with the languages of a list ("eng+chi_sim"). Made once and used
// for many pictures, by one thread at a time.
class TRecognizer
{
public:
    // Loads the languages' data. Throws ERecognitionError naming the languages when a name is
    // not a language name, the data of one is not installed, or Tesseract refuses it.
    explicit TRecognizer(const std::string& languages);
    ~TRecognizer();
    TRecognizer(const TRecognizer&) = delete;
    TRecognizer& operator=(const TRecognizer&) = delete;

    // The words of image, read as a picture of dpi pixels per inch, by lines in reading order
    // with their boxes in the image's pixels. A picture without text gives an empty layer.
    // Throws ERecognitionError when the recognition fails.
    pdf::TTextLayer Recognize(const TGreyImage& image, int dpi);

private:
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
};

} // namespace ocr
