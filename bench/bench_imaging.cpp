// Picture library speed: decoding a 12-megapixel JPEG at full size and with DCT scaling, the
// thumbnail and preview reads (also of a camera-like file carrying a 160 x 120 Exif
// thumbnail), and Lanczos-3 resampling 4000 x 3000 -> 1231 x 923 next to the
// same resample by GraphicsMagick's Lanczos filter on one thread.

#include "imaging/TFormatRegistry.h"
#include "imaging/TIEBitmap.h"

#include <benchmark/benchmark.h>

#include <Magick++.h>
#include <magick/resource.h>

#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <unistd.h>

namespace
{

constexpr int kWidth = 4000, kHeight = 3000;
constexpr int kTargetWidth = 1231, kTargetHeight = 923;

// A photo-like picture: smooth shading, edges and fine texture (so the JPEG has real AC data).
std::vector<std::uint8_t> PhotoLikeRgb()
{
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
    std::uint32_t state = 7;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            state = state * 1664525u + 1013904223u;
            const int noise = static_cast<int>(state >> 29) - 4; // sensor-like grain
            const double shade = 0.5 + 0.5 * std::sin(x * 0.004) * std::cos(y * 0.006);
            const bool stripe = ((x / 97) + (y / 61)) % 2 == 0;
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
            p[0] = static_cast<std::uint8_t>(
                std::clamp(static_cast<int>(220 * shade) + noise, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(
                static_cast<int>(160 * (1 - shade)) + (stripe ? 40 : 0) + noise, 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp((x ^ y) % 200 + noise, 0, 255));
        }
    return rgb;
}

// Encodes interleaved RGB rows as a JPEG (quality 90, colour halved both ways as cameras
// write), with an APP1 segment body when one is given.
std::vector<std::uint8_t> EncodeJpeg(int width, int height, const std::uint8_t* rgb,
                                     std::size_t rowBytes, bool rgbOrder,
                                     const std::vector<std::uint8_t>& app1 = {})
{
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = rgbOrder ? JCS_RGB : JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, /*quality=*/90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    if (!app1.empty())
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, app1.data(), static_cast<unsigned>(app1.size()));
    while (cinfo.next_scanline < cinfo.image_height)
    {
        JSAMPROW row = const_cast<std::uint8_t*>(rgb) + cinfo.next_scanline * rowBytes;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        throw std::runtime_error("cannot write the benchmark picture");
    std::fclose(file);
}

// An Exif segment body as a camera writes it (little-endian): the first directory with the
// orientation (1), the second pointing to the JPEG thumbnail stored behind it.
std::vector<std::uint8_t> ExifWithThumbnail(const std::vector<std::uint8_t>& thumbnail)
{
    std::vector<std::uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0};
    auto u16 = [&exif](unsigned v) {
        exif.insert(exif.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    };
    auto u32 = [&u16](unsigned v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    auto entry = [&](unsigned tag, unsigned type, unsigned value)
    {
        u16(tag);
        u16(type);
        u32(1);
        u32(value); // a SHORT in the low half of a little-endian field
    };
    u16(1);
    entry(0x0112, 3, 1);
    u32(26);
    u16(3);
    entry(0x0103, 3, 6);
    entry(0x0201, 4, 26 + 2 + 3 * 12 + 4);
    entry(0x0202, 4, static_cast<unsigned>(thumbnail.size()));
    u32(0);
    exif.insert(exif.end(), thumbnail.begin(), thumbnail.end());
    return exif;
}

struct TFixture
{
    std::filesystem::path jpeg;
    std::filesystem::path cameraJpeg; // the same picture with a 160 x 120 Exif thumbnail
    imaging::TIEBitmap bitmap;        // the decoded picture, the resample's source
    Magick::Image magick;             // the same pixels for GraphicsMagick

    TFixture()
    {
        const auto folder = std::filesystem::temp_directory_path();
        jpeg = folder / ("velmora-bench-" + std::to_string(::getpid()) + ".jpg");
        cameraJpeg = folder / ("velmora-bench-" + std::to_string(::getpid()) + "-exif.jpg");
        const auto rgb = PhotoLikeRgb();
        WriteFile(jpeg, EncodeJpeg(kWidth, kHeight, rgb.data(), kWidth * 3, true));
        imaging::ReadPicture(jpeg, 0, bitmap);
        imaging::TIEBitmap thumbnail = bitmap;
        thumbnail.Resample(160, 120);
        WriteFile(cameraJpeg,
                  EncodeJpeg(kWidth, kHeight, rgb.data(), kWidth * 3, true,
                             ExifWithThumbnail(EncodeJpeg(160, 120, thumbnail.Bits(),
                                                          thumbnail.RowBytes(), false))));
        magick.read(kWidth, kHeight, "BGR", Magick::CharPixel, bitmap.Bits());
        magick.filterType(Magick::LanczosFilter);
    }
    ~TFixture()
    {
        std::filesystem::remove(jpeg);
        std::filesystem::remove(cameraJpeg);
    }
};

TFixture& Fixture()
{
    static TFixture fixture;
    return fixture;
}

void BM_JpegDecodeFull(benchmark::State& state)
{
    imaging::TIEBitmap bitmap;
    for (auto _ : state)
    {
        imaging::ReadPicture(Fixture().jpeg, 0, bitmap);
        benchmark::DoNotOptimize(bitmap.Bits());
    }
    state.counters["megapixels/s"] =
        benchmark::Counter(static_cast<double>(kWidth) * kHeight * state.iterations() / 1e6,
                           benchmark::Counter::kIsRate);
}

// Reduced reads: the decoder scales by n/8 in the DCT, then the result is fitted exactly.
void BM_JpegDecodeReduced(benchmark::State& state)
{
    const int box = static_cast<int>(state.range(0));
    imaging::TIEBitmap bitmap;
    for (auto _ : state)
    {
        imaging::ReadPictureReduced(Fixture().jpeg, 0, box, box, bitmap);
        benchmark::DoNotOptimize(bitmap.Bits());
    }
    state.SetLabel(std::to_string(bitmap.Width()) + "x" + std::to_string(bitmap.Height()));
}

// The list's thumbnail of a camera file: its embedded Exif thumbnail is decoded instead of the
// picture.
void BM_JpegThumbnailFromExif(benchmark::State& state)
{
    const int box = static_cast<int>(state.range(0));
    imaging::TIEBitmap bitmap;
    for (auto _ : state)
    {
        imaging::ReadPictureReduced(Fixture().cameraJpeg, 0, box, box, bitmap);
        benchmark::DoNotOptimize(bitmap.Bits());
    }
    state.SetLabel(std::to_string(bitmap.Width()) + "x" + std::to_string(bitmap.Height()));
}

// The floor for the reduced reads: libjpeg-turbo alone decoding the file from memory at 1/8
// scale, without file checks, orientation or the final fit. Entropy decoding of the whole file
// cannot be skipped at any scale.
void BM_LibjpegAloneOneEighth(benchmark::State& state)
{
    std::vector<std::uint8_t> file(std::filesystem::file_size(Fixture().jpeg));
    std::FILE* in = std::fopen(Fixture().jpeg.c_str(), "rb");
    if (in == nullptr || std::fread(file.data(), 1, file.size(), in) != file.size())
        throw std::runtime_error("cannot read the benchmark picture");
    std::fclose(in);
    std::vector<std::uint8_t> row(kWidth * 3);
    for (auto _ : state)
    {
        jpeg_decompress_struct cinfo{};
        jpeg_error_mgr errors{};
        cinfo.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, file.data(), file.size());
        jpeg_read_header(&cinfo, TRUE);
        cinfo.scale_num = 1;
        cinfo.scale_denom = 8;
        cinfo.dct_method = JDCT_IFAST;
        cinfo.do_fancy_upsampling = FALSE;
        jpeg_start_decompress(&cinfo);
        while (cinfo.output_scanline < cinfo.output_height)
        {
            JSAMPROW rows[1] = {row.data()};
            jpeg_read_scanlines(&cinfo, rows, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(row.data());
    }
}

void BM_LanczosOurs(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        imaging::TIEBitmap copy = Fixture().bitmap;
        state.ResumeTiming();
        copy.Resample(kTargetWidth, kTargetHeight);
        benchmark::DoNotOptimize(copy.Bits());
    }
}

void BM_LanczosGraphicsMagick(benchmark::State& state)
{
    Magick::Geometry size(kTargetWidth, kTargetHeight);
    size.aspect(true); // exactly this size
    for (auto _ : state)
    {
        state.PauseTiming();
        Magick::Image copy = Fixture().magick;
        copy.modifyImage();
        state.ResumeTiming();
        copy.zoom(size);
        benchmark::DoNotOptimize(copy.columns());
    }
}

BENCHMARK(BM_JpegDecodeFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDecodeReduced)->Arg(2000)->Arg(500)->Arg(80)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegThumbnailFromExif)->Arg(80)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegAloneOneEighth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LanczosOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LanczosGraphicsMagick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // GraphicsMagick on one core, as ours runs.
    ::setenv("OMP_NUM_THREADS", "1", 1);
    Magick::InitializeMagick(nullptr);
    MagickLib::SetMagickResourceLimit(MagickLib::ThreadsResource, 1);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("Test picture: %dx%d JPEG of %ju bytes\n", kWidth, kHeight,
                static_cast<std::uintmax_t>(std::filesystem::file_size(Fixture().jpeg)));
    benchmark::RunSpecifiedBenchmarks();

    // The side-by-side ratio of the two resamplers (median of five runs each, copies of the
    // source made outside the timed part).
    std::vector<double> ours, magick;
    Magick::Geometry size(kTargetWidth, kTargetHeight);
    size.aspect(true); // exactly this size
    for (int run = 0; run < 5; ++run)
    {
        imaging::TIEBitmap copy = Fixture().bitmap;
        auto start = std::chrono::steady_clock::now();
        copy.Resample(kTargetWidth, kTargetHeight);
        ours.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        Magick::Image image = Fixture().magick;
        image.modifyImage();
        start = std::chrono::steady_clock::now();
        image.zoom(size);
        magick.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(ours.begin(), ours.end());
    std::sort(magick.begin(), magick.end());
    std::printf(
        "Lanczos-3 4000x3000 -> 1231x923, one thread: ours %.1f ms, GraphicsMagick %.1f ms, "
        "GraphicsMagick / ours = %.2f\n",
        ours[2], magick[2], magick[2] / ours[2]);
    benchmark::Shutdown();
    return 0;
}
