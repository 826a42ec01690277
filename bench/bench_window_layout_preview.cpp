// How long the layout preview keeps the window's thread busy: drawing the page again after a
// settings change (the layout, then every picture turned and resampled into its box) on a
// "4 x 4" A4 page whose sixteen pictures are already read, and how long one picture takes to be
// read for the preview on a worker (a 4000 x 3000 photo read at most 500 x 500).
//
//   bench_window_layout_preview [benchmark options]
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.

#include "convert/LayoutPreview.h"
#include "imaging/TFormatRegistry.h"
#include "imaging/TIEBitmap.h"
#include "ui/TFrmPreviewPDF.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <jpeglib.h>

namespace
{

// A picture with a gradient, as the preview keeps a 4 x 3 photo read at most 500 x 500.
imaging::TIEBitmap Gradient(int width, int height)
{
    imaging::TIEBitmap bitmap(width, height, imaging::TPixelFormat::Rgb24);
    for (int y = 0; y < height; ++y)
    {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x)
        {
            row[3 * x] = static_cast<std::uint8_t>(x);
            row[3 * x + 1] = static_cast<std::uint8_t>(y);
            row[3 * x + 2] = static_cast<std::uint8_t>(x + y);
        }
    }
    return bitmap;
}

convert::TPreviewRequest FourByFourA4()
{
    convert::TPreviewRequest request;
    request.pageWidth = 595;
    request.pageHeight = 842;
    request.rows = 4;
    request.columns = 4;
    request.marginTenths = 10;
    request.pageNumbers = true;
    for (int k = 0; k < 16; ++k)
    {
        convert::TPictureItem item;
        item.width = 4000;
        item.height = 3000;
        item.rotation = (k % 4) * 90;
        request.pictures.push_back(item);
    }
    return request;
}

void RedrawFourByFour(benchmark::State& state)
{
    const convert::TPreviewRequest request = FourByFourA4();
    std::vector<imaging::TIEBitmap> bitmaps;
    for (int k = 0; k < 16; ++k)
        bitmaps.push_back(Gradient(500, 375));
    std::vector<const imaging::TIEBitmap*> pictures;
    for (const auto& bitmap : bitmaps)
        pictures.push_back(&bitmap);
    for (auto _ : state)
    {
        const convert::TPreviewLayout layout = convert::LayOutPreview(request);
        benchmark::DoNotOptimize(ui::TFrmPreviewPDF::PaintPage(layout, pictures));
    }
}
BENCHMARK(RedrawFourByFour)->Unit(benchmark::kMillisecond);

// A 4000 x 3000 JPEG written once for the read benchmark.
std::filesystem::path PhotoFile()
{
    const auto path = std::filesystem::temp_directory_path() / "bench_layout_preview_photo.jpg";
    if (std::filesystem::exists(path))
        return path;
    const int width = 4000;
    const int height = 3000;
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    jpeg_stdio_dest(&info, file);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    while (info.next_scanline < info.image_height)
    {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < width; ++x)
        {
            row[3 * x] = static_cast<std::uint8_t>(x / 16);
            row[3 * x + 1] = static_cast<std::uint8_t>(y / 12);
            row[3 * x + 2] = static_cast<std::uint8_t>((x ^ y) & 0xFF);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
    return path;
}

void ReadPhotoForPreview(benchmark::State& state)
{
    const std::filesystem::path path = PhotoFile();
    for (auto _ : state)
    {
        imaging::TIEBitmap bitmap;
        benchmark::DoNotOptimize(imaging::ReadPictureReduced(path, 0, convert::kPreviewReadBox,
                                                             convert::kPreviewReadBox, bitmap));
    }
}
BENCHMARK(ReadPhotoForPreview)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
