/*
 * Hands encoded image data to libtiff as an independent decoder. DecodeWithLibtiff writes the
 * bytes as the raw single strip of a TIFF file, closes it, reopens it and decodes the strip. While
 * the call runs, a TTiffMessageTrap routes libtiff's errors and warnings into g_tiffMessages. A
 * short result or any collected message fails the current test and yields an empty vector.
 * TTiffPtr closes each TIFF handle when it leaves scope.
 */
#include "TTiffOracle.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <tiffio.h>

namespace testsupport
{

namespace
{
struct TTiffCloser
{
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TTiffPtr = std::unique_ptr<TIFF, TTiffCloser>;

// Every message libtiff gives while decoding counts as a failure: a decoder that resyncs after
// a bad code word may still return the full number of bytes.
std::string g_tiffMessages;

void CollectMessage(const char* module, const char* format, va_list args)
{
    char text[512];
    // vsnprintf cuts a longer message to 511 characters plus the NUL; a null module is reported as
    // "libtiff".
    std::vsnprintf(text, sizeof text, format, args);
    g_tiffMessages += std::string(module != nullptr ? module : "libtiff") + ": " + text + "\n";
}

// Routes libtiff's messages to g_tiffMessages while it lives.
class TTiffMessageTrap
{
public:
    // Both old handlers are saved, and the buffer is cleared so only messages from this trap's
    // lifetime count.
    TTiffMessageTrap()
        : m_oldError(TIFFSetErrorHandler(CollectMessage)),
          m_oldWarning(TIFFSetWarningHandler(CollectMessage))
    {
        g_tiffMessages.clear();
    }
    ~TTiffMessageTrap()
    {
        TIFFSetErrorHandler(m_oldError);
        TIFFSetWarningHandler(m_oldWarning);
    }
    // Copying is deleted so exactly one object restores the saved handlers.
    TTiffMessageTrap(const TTiffMessageTrap&) = delete;
    TTiffMessageTrap& operator=(const TTiffMessageTrap&) = delete;

private:
    TIFFErrorHandler m_oldError;
    TIFFErrorHandler m_oldWarning;
};
} // namespace

std::vector<std::uint8_t> DecodeWithLibtiff(const std::filesystem::path& folder, TTiffCoding coding,
                                            const std::vector<std::uint8_t>& encoded, int width,
                                            int height)
{
    // Lives for the whole call, so messages from writing, reopening and decoding are all
    // collected.
    const TTiffMessageTrap trap;
    const bool fax = coding == TTiffCoding::Group4 || coding == TTiffCoding::Group3TwoD;
    // Every call uses the same file name in folder, so a later call replaces an earlier file.
    const std::string path = (folder / "oracle.tif").string();
    {
        // The writer has its own scope so the file is closed, and its directory written, before it
        // is opened for reading.
        TTiffPtr tif(TIFFOpen(path.c_str(), "w"));
        if (!tif)
        {
            ADD_FAILURE() << "libtiff cannot create " << path;
            return {};
        }
        TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width));
        TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height));
        // One strip holds all rows, so strip 0 is the whole image.
        TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(height));
        TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, fax ? 1 : 8);
        // Fax data is 1 bit with min-is-white, so a 1 bit is black; other data is 8-bit grey.
        TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC,
                     fax ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
        switch (coding)
        {
        case TTiffCoding::Group4:
            TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
            break;
        case TTiffCoding::Group3TwoD:
            TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
            TIFFSetField(tif.get(), TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING);
            break;
        case TTiffCoding::Lzw:
            TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, COMPRESSION_LZW);
            TIFFSetField(tif.get(), TIFFTAG_PREDICTOR, PREDICTOR_NONE);
            break;
        case TTiffCoding::PackBits:
            TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
            break;
        }
        // TIFFWriteRawStrip takes a non-const buffer, so a copy leaves the caller's const vector
        // untouched.
        std::vector<std::uint8_t> copy = encoded;
        if (TIFFWriteRawStrip(tif.get(), 0, copy.data(), static_cast<tmsize_t>(copy.size())) < 0)
        {
            ADD_FAILURE() << "libtiff cannot write the strip";
            return {};
        }
    }
    TTiffPtr tif(TIFFOpen(path.c_str(), "r"));
    if (!tif)
    {
        ADD_FAILURE() << "libtiff cannot reopen " << path;
        return {};
    }
    // Fax rows are packed into whole bytes, e.g. width 10 takes (10 + 7) / 8 = 2 bytes; other rows
    // take width bytes.
    const std::size_t rowBytes =
        fax ? (static_cast<std::size_t>(width) + 7) / 8 : static_cast<std::size_t>(width);
    std::vector<std::uint8_t> rows(rowBytes * static_cast<std::size_t>(height));
    const tmsize_t got =
        TIFFReadEncodedStrip(tif.get(), 0, rows.data(), static_cast<tmsize_t>(rows.size()));
    // A short strip fails the test, and the collected messages are shown with it.
    if (got != static_cast<tmsize_t>(rows.size()))
    {
        ADD_FAILURE() << "libtiff decoded " << got << " bytes of " << rows.size() << "\n"
                      << g_tiffMessages;
        return {};
    }
    if (!g_tiffMessages.empty())
    {
        ADD_FAILURE() << "libtiff complained while decoding:\n" << g_tiffMessages;
        return {};
    }
    return rows;
}

} // namespace testsupport
