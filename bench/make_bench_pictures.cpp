// Writes the pictures the conversion benchmark converts:
//   make_bench_pictures photo COUNT WIDTH HEIGHT FOLDER    photo-like colour JPEGs (quality 85)
//   make_bench_pictures bilevel COUNT WIDTH HEIGHT FOLDER  black-and-white TIFF pages (CCITT G4)
// The pictures differ from one another (seeded by their number) so that no codec gets an
// easy ride from repetition.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <tiffio.h>

namespace
{

// Deleter for unique_ptr: the file closes when WritePhoto returns, after jpeg_finish_compress has
// flushed the last bytes into it.
struct TFileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Quality of the photos: about 3 MB for 4000 x 3000, as a camera writes them.
constexpr int kPhotoQuality = 85;

// A landscape-like picture: sky gradient, hills, textured ground and fine noise.
void WritePhoto(const std::filesystem::path& path, int width, int height, unsigned seed)
{
    std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw std::runtime_error("cannot create " + path.string());
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file.get());
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kPhotoQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    // Seeded state gives each picture its own noise; the same number gives the same picture on
    // every run.
    unsigned state = seed * 2654435761u + 12345u;
    const double phase = seed * 0.7;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            state = state * 1664525u + 1013904223u;
            // Noise from -12 to 12, the same offset on all three channels of a pixel.
            const int noise = static_cast<int>((state >> 24) % 25) - 12;
            const double fx = static_cast<double>(x) / width;
            const double fy = static_cast<double>(y) / height;
            // Horizon as a fraction of the height: a broad wave plus a small fast one, shifted
            // sideways by the seed's phase.
            const double hill = 0.55 + 0.12 * std::sin(fx * 9 + phase) + 0.05 * std::sin(fx * 37);
            double r, g, b;
            if (fy < hill)
            {
                r = 90 + 100 * fy;
                g = 140 + 80 * fy;
                b = 230 - 40 * fy;
            }
            else
            {
                // Ground texture of up to 30 either way that varies in both directions, so the
                // codec meets real detail.
                const double texture =
                    30 * std::sin(x * 0.05 + std::sin(y * 0.03) * 4) * std::cos(y * 0.045 + phase);
                r = 70 + 60 * (fy - hill) + texture;
                g = 110 + 40 * std::sin(fx * 13 + phase) + texture;
                b = 50 + texture * 0.5;
            }
            std::uint8_t* pixel = row.data() + static_cast<std::size_t>(x) * 3;
            // Channels are truncated to int before the noise is added, then clamped to 0..255.
            pixel[0] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(r) + noise, 0, 255));
            pixel[1] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(g) + noise, 0, 255));
            pixel[2] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(b) + noise, 0, 255));
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
}

// A typed-page-like picture: lines of "words" (black blocks) on white, a frame around.
void WriteBilevel(const std::filesystem::path& path, int width, int height, unsigned seed)
{
    // TIFFClose runs when the function leaves, which also finishes the file; a failed TIFFOpen
    // leaves nothing to close.
    std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpen(path.c_str(), "w"), TIFFClose);
    if (!tiff)
        throw std::runtime_error("cannot create " + path.string());
    TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width));
    TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(height));
    TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
    // With min-is-white a set bit is black, which setBlack relies on.
    TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff.get(), TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    // A single strip holds the whole page.
    TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(height));
    TIFFSetField(tiff.get(), TIFFTAG_XRESOLUTION, 300.0);
    TIFFSetField(tiff.get(), TIFFTAG_YRESOLUTION, 300.0);
    // One bit per pixel, rounded up to whole bytes; e.g. width 2481 needs 311 bytes.
    std::vector<std::uint8_t> row(static_cast<std::size_t>((width + 7) / 8));
    const int lineHeight = 50;
    for (int y = 0; y < height; ++y)
    {
        std::fill(row.begin(), row.end(), 0);
        // Bits run from the most significant down: x = 10 sets 0x20 in byte 1.
        auto setBlack = [&](int x) { row[static_cast<std::size_t>(x / 8)] |= 0x80u >> (x % 8); };
        const int line = y / lineHeight;
        const int inLine = y % lineHeight;
        if (y > 200 && y < height - 200 && inLine >= 10 && inLine < 40)
        {
            // Seeded by page and line only, so all 30 inked rows of a line share one word layout
            // and the words come out as solid blocks; OR 1 keeps the state odd.
            unsigned state = (seed * 7919u + static_cast<unsigned>(line) * 104729u) | 1u;
            int x = 200;
            while (x < width - 200)
            {
                state = state * 1664525u + 1013904223u;
                // Word widths run from 20 to 179 pixels with 25-pixel gaps, stopping at the
                // 200-pixel right margin.
                const int word = 20 + static_cast<int>((state >> 20) % 160);
                for (int k = x; k < std::min(x + word, width - 200); ++k)
                    if (((k * 3 + y * 5 + static_cast<int>(state >> 28)) % 7) != 0)
                        setBlack(k);
                x += word + 25;
            }
        }
        // The top and bottom four rows are solid black, and every row gets four black pixels at
        // each side, closing the frame.
        if (y < 4 || y >= height - 4)
            std::fill(row.begin(), row.end(), 0xFF);
        for (int k = 0; k < 4; ++k)
        {
            setBlack(k);
            setBlack(width - 1 - k);
        }
        // Rows go out in order, as a compressed single-strip file requires.
        if (TIFFWriteScanline(tiff.get(), row.data(), static_cast<std::uint32_t>(y), 0) < 0)
            throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
    {
        std::fprintf(stderr, "usage: %s photo|bilevel COUNT WIDTH HEIGHT FOLDER\n", argv[0]);
        return 1;
    }
    const std::string kind = argv[1];
    const int count = std::atoi(argv[2]);
    const int width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);
    const std::filesystem::path folder = argv[5];
    // atoi gives 0 for text that is not a number, so such counts and sizes are rejected here.
    if ((kind != "photo" && kind != "bilevel") || count <= 0 || width <= 0 || height <= 0)
    {
        std::fprintf(stderr, "%s: bad arguments\n", argv[0]);
        return 1;
    }
    try
    {
        std::filesystem::create_directories(folder);
        for (int i = 0; i < count; ++i)
        {
            char name[32];
            // Names count from 0 with three digits, e.g. photo000.jpg or page000.tif, while seeds
            // count from 1.
            std::snprintf(name, sizeof name, "%s%03d.%s", kind == "photo" ? "photo" : "page", i,
                          kind == "photo" ? "jpg" : "tif");
            if (kind == "photo")
                WritePhoto(folder / name, width, height, static_cast<unsigned>(i + 1));
            else
                WriteBilevel(folder / name, width, height, static_cast<unsigned>(i + 1));
        }
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    return 0;
}
