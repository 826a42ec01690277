// Picture library speed: decoding a 12-megapixel JPEG at full size and with DCT scaling, the
// thumbnail and preview reads, and Lanczos-3 resampling 4000 x 3000 -> 1231 x 923 next to the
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

void WriteJpeg(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgb)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write the benchmark picture");
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, /*quality=*/90, TRUE); // 4:2:0, as cameras write
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        JSAMPROW row = const_cast<std::uint8_t*>(rgb.data()) +
                       static_cast<std::size_t>(cinfo.next_scanline) * kWidth * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
}

struct TFixture
{
    std::filesystem::path jpeg;
    imaging::TIEBitmap bitmap; // the decoded picture, the resample's source
    Magick::Image magick;      // the same pixels for GraphicsMagick

    TFixture()
    {
        jpeg = std::filesystem::temp_directory_path() /
               ("velmora-bench-" + std::to_string(::getpid()) + ".jpg");
        const auto rgb = PhotoLikeRgb();
        WriteJpeg(jpeg, rgb);
        imaging::ReadPicture(jpeg, 0, bitmap);
        magick.read(kWidth, kHeight, "BGR", Magick::CharPixel, bitmap.Bits());
        magick.filterType(Magick::LanczosFilter);
    }
    ~TFixture() { std::filesystem::remove(jpeg); }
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
