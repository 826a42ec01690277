// The PDF writer's fax and LZW encoders, checked against an independent decoder: whatever the
// input, libtiff must decode the encoded data back to exactly the input, without a complaint.
// The first two bytes give the width, the third how the input is cut into encoder calls; the
// rest are the pixels.
#include "pdf/encoders/TFaxEncoder.h"
#include "pdf/encoders/TLzwEncoder.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <tiffio.h>
#include <unistd.h>

namespace
{

// Set by Complain and cleared at the start of each Decode, so it covers one round trip only; any
// libtiff error or warning counts as a failure even when the decoded size is right.
bool g_complained = false;

// Installed as both libtiff's error and warning handler, so warnings fail an input just as errors
// do.
void Complain(const char* module, const char* format, va_list args)
{
    g_complained = true;
    std::fprintf(stderr, "libtiff: %s: ", module ? module : "");
    std::vfprintf(stderr, format, args);
    std::fprintf(stderr, "\n");
}

// Wraps the data as the one strip of a TIFF file and decodes it with libtiff.
std::vector<std::uint8_t> Decode(std::vector<std::uint8_t> encoded, bool fax, bool group4,
                                 int width, int height)
{
    // Built once per process; the pid keeps parallel fuzzing processes from sharing a file, and an
    // unset or empty TMPDIR falls back to /tmp.
    static const std::string path = []
    {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-fuzz-oracle-" +
               std::to_string(::getpid()) + ".tif";
    }();
    // Handlers and flag are set before TIFFOpen so that complaints from writing the wrapper count
    // too.
    TIFFSetErrorHandler(Complain);
    TIFFSetWarningHandler(Complain);
    g_complained = false;
    TIFF* out = TIFFOpen(path.c_str(), "w");
    if (out == nullptr)
        std::abort();
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width));
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height));
    // Rows per strip equal to the height makes the whole picture one strip, so strip 0 holds all
    // the encoded data.
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(height));
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, fax ? 1 : 8);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, fax ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
    if (fax && group4)
        TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    else if (fax)
    {
        TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
        // The 2D option matches TFaxMode::Group3TwoD; without it libtiff would decode the strip as
        // one-dimensional Group 3.
        TIFFSetField(out, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING);
    }
    else
    {
        TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // No predictor, so libtiff undoes no differencing that the encoder never applied.
        TIFFSetField(out, TIFFTAG_PREDICTOR, PREDICTOR_NONE);
    }
    // A raw strip is stored as given, so libtiff sees exactly the encoder's bytes.
    if (TIFFWriteRawStrip(out, 0, encoded.data(), static_cast<tmsize_t>(encoded.size())) < 0)
        std::abort();
    TIFFClose(out);
    TIFF* in = TIFFOpen(path.c_str(), "r");
    if (in == nullptr)
        std::abort();
    // Fax rows hold 8 pixels per byte, rounded up (width 13 gives 2 bytes); LZW rows hold one byte
    // per pixel.
    const std::size_t rowBytes =
        fax ? (static_cast<std::size_t>(width) + 7) / 8 : static_cast<std::size_t>(width);
    std::vector<std::uint8_t> rows(rowBytes * static_cast<std::size_t>(height));
    const tmsize_t got =
        TIFFReadEncodedStrip(in, 0, rows.data(), static_cast<tmsize_t>(rows.size()));
    TIFFClose(in);
    ::unlink(path.c_str());
    // A short read or any complaint traps, after the sizes are printed for the log.
    if (got != static_cast<tmsize_t>(rows.size()) || g_complained)
    {
        std::fprintf(stderr, "libtiff decoded %ld of %zu bytes\n", static_cast<long>(got),
                     rows.size());
        __builtin_trap();
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Three header bytes plus at least one pixel byte.
    if (size < 4)
        return 0;
    // Little-endian, folded into 1..1024: bytes 0x0C 0x00 give 13; make_seeds writes width minus
    // one to match.
    const int width = 1 + ((data[0] | (data[1] << 8)) % 1024);
    const std::uint8_t cut = data[2];
    const std::uint8_t* pixels = data + 3;
    const std::size_t count = size - 3;
#ifdef VELMORA_FUZZ_FAX
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    // Only whole rows, at most 512: width 13 with 30 pixel bytes gives 2 bytes a row and 15 rows.
    const int height = static_cast<int>(std::min<std::size_t>(count / rowBytes, 512));
    if (height == 0)
        return 0;
    // The cut byte's low bit picks the fax mode.
    const bool group4 = (cut & 1) != 0;
    pdf::TFaxEncoder encoder(group4 ? pdf::TFaxMode::Group4 : pdf::TFaxMode::Group3TwoD, width);
    std::vector<std::uint8_t> encoded;
    // One row per call; FaxFinish must follow the last row to end the data.
    for (int y = 0; y < height; ++y)
        encoder.FaxEncodeRow(pixels + y * rowBytes, encoded);
    encoder.FaxFinish(encoded);
    const std::vector<std::uint8_t> rows = Decode(encoded, true, group4, width, height);
    // Only the first width bits of a row count.
    const auto lastMask = static_cast<std::uint8_t>(0xFF00u >> (((width - 1) & 7) + 1));
    for (int y = 0; y < height; ++y)
        for (std::size_t i = 0; i < rowBytes; ++i)
        {
            const std::uint8_t mask = i + 1 == rowBytes ? lastMask : 0xFF;
            // Padding bits past the width are masked out on both sides.
            if ((rows[y * rowBytes + i] & mask) != (pixels[y * rowBytes + i] & mask))
                __builtin_trap();
        }
#else
    // Caps the picture at 65536 bytes: width 13 with 100 bytes gives min(7, 5041) = 7 rows.
    const int height = static_cast<int>(std::min<std::size_t>(count / width, 65536 / width));
    if (height == 0)
        return 0;
    const std::size_t total = static_cast<std::size_t>(width) * height;
    // Two encoder calls that must continue one code sequence.
    const std::size_t first = total * cut / 255;
    pdf::TLzwEncoder encoder;
    std::vector<std::uint8_t> encoded;
    encoder.LzwEncode(pixels, first, encoded);
    encoder.LzwEncode(pixels + first, total - first, encoded);
    encoder.LzwFinish(encoded);
    const std::vector<std::uint8_t> rows = Decode(encoded, false, false, width, height);
    // rows holds exactly total bytes, the same span of pixels the encoder was given.
    if (!std::equal(rows.begin(), rows.end(), pixels))
        __builtin_trap();
#endif
    return 0;
}
