// Throughput of the PDF image encoders, in MB/s of raw input, on a scanned-text-like bilevel
// page of 2480 x 3508 pixels (A4 at 300 dpi) and a photo-like colour picture of 4000 x 3000.

#include "imaging/TIEBitmap.h"
#include "pdf/TJpegEncoder.h"
#include "pdf/encoders/RunLengthEncode.h"
#include "pdf/encoders/TFaxEncoder.h"
#include "pdf/encoders/TLzwEncoder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{

using imaging::TIEBitmap;
using imaging::TPixelFormat;

// White page, margins, lines of word-like groups of small glyphs (strokes one to three pixels
// wide, twelve rows high), a few rules and a smudge of scanner noise. 1 = white.
const TIEBitmap& TextPage()
{
    // The static local is built once, on the first call, which comes before any timed loop. All
    // text benchmarks then share it.
    static const TIEBitmap page = []
    {
        TIEBitmap bitmap(2480, 3508, TPixelFormat::Bit1);
        // 0xFF sets every bit, which makes the whole page white.
        std::fill(bitmap.Bits(), bitmap.Bits() + bitmap.RowBytes() * bitmap.Height(), 0xFF);
        // The fixed seed gives the same page on every run.
        std::mt19937 random(1);
        // Text lines start at row 300 and step by 50 while line + 40 < 3208. The last one starts
        // at 3150, since 3150 + 40 = 3190 passes and 3200 + 40 = 3240 fails, which gives 58 lines.
        for (int line = 300; line + 40 < 3208; line += 50)
        {
            int x = 250;
            while (x < 2230)
            {
                // Each word has 2 to 9 glyphs.
                const int letters = 2 + static_cast<int>(random() % 8);
                for (int l = 0; l < letters && x < 2230; ++l)
                {
                    // A glyph is 14 to 23 pixels wide and 28 to 35 rows high.
                    const int w = 14 + static_cast<int>(random() % 10);
                    const int h = 28 + static_cast<int>(random() % 8);
                    const int kind = static_cast<int>(random() % 4);
                    for (int y = 0; y < h; ++y)
                        for (int dx = 0; dx < w; ++dx)
                        {
                            // Kind 0 draws only a left stem, kind 1 adds a right stem, kind 2 adds
                            // top and bottom bars, and kind 3 adds a middle bar. Stems are 3
                            // pixels wide and bars 3 or 4 rows thick.
                            const bool stem = dx < 3 || (kind == 1 && dx >= w - 3);
                            const bool bar = (kind == 2 && (y < 3 || y >= h - 3)) ||
                                             (kind == 3 && std::abs(y - h / 2) < 2);
                            if (stem || bar)
                                bitmap.SetWhite(x + dx, line + y, false);
                        }
                    x += w + 4;
                }
                x += 20;
            }
        }
        // The rule is 3 rows thick, at rows 3250 to 3252 and columns 250 to 2229.
        for (int x = 250; x < 2230; ++x)
            for (int y = 3250; y < 3253; ++y)
                bitmap.SetWhite(x, y, false);
        // Scanner noise is 4000 random black pixels, and some may land on the same spot.
        for (int i = 0; i < 4000; ++i)
            bitmap.SetWhite(static_cast<int>(random() % 2480), static_cast<int>(random() % 3508),
                            false);
        return bitmap;
    }();
    return page;
}

// Smooth colour waves with a little sensor noise, like a photograph.
const TIEBitmap& Photo()
{
    static const TIEBitmap photo = []
    {
        TIEBitmap bitmap(4000, 3000, TPixelFormat::Rgb24);
        std::mt19937 random(2);
        for (int y = 0; y < bitmap.Height(); ++y)
        {
            std::uint8_t* row = bitmap.ScanLine(y);
            for (int x = 0; x < bitmap.Width(); ++x)
            {
                // u advances by 1 every 400 columns and v by 1 every 300 rows, so the waves change
                // slowly across the picture.
                const double u = x / 400.0;
                const double v = y / 300.0;
                // The noise ranges from -3 to 3.
                const int noise = static_cast<int>(random() % 7) - 3;
                const auto channel = [noise](double value)
                {
                    // 128 + 100 * value maps a wave value in [-1, 1] to 28..228. Adding the noise
                    // keeps results within 25..231, and the clamp to 0..255 is a further bound.
                    return static_cast<std::uint8_t>(
                        std::clamp(static_cast<int>(128 + 100 * value) + noise, 0, 255));
                };
                row[3 * x + 0] = channel(std::sin(u + v));
                row[3 * x + 1] = channel(std::cos(u * 0.7 - v * 1.3));
                row[3 * x + 2] = channel(std::sin(u * 1.9) * std::cos(v * 0.5));
            }
        }
        return bitmap;
    }();
    return photo;
}

std::size_t RawBytes(const TIEBitmap& bitmap)
{
    // RowBytes counts the bytes stored per row. For the 1-bit page of 2480 pixels that is at least
    // 310 bytes.
    return bitmap.RowBytes() * static_cast<std::size_t>(bitmap.Height());
}

void Report(benchmark::State& state, const TIEBitmap& bitmap, std::size_t outputBytes)
{
    const auto raw = static_cast<double>(RawBytes(bitmap));
    // kIsIterationInvariantRate multiplies the value by the iteration count and divides by the
    // elapsed time, which gives MB of raw input per second.
    state.counters["MB/s"] =
        benchmark::Counter(raw / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    // The ratio uses the output size of the last iteration, that is, raw bytes per encoded byte.
    state.counters["ratio"] = raw / static_cast<double>(outputBytes);
}

void BM_RunLength_TextPage(benchmark::State& state)
{
    const TIEBitmap& page = TextPage();
    std::size_t size = 0;
    for (auto _ : state)
    {
        // The whole bitmap is passed as one buffer of every row's bytes.
        const auto out = pdf::RunLengthEncode(page.Bits(), RawBytes(page));
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, page, size);
}

void Fax(benchmark::State& state, pdf::TFaxMode mode)
{
    const TIEBitmap& page = TextPage();
    std::size_t size = 0;
    for (auto _ : state)
    {
        // A fresh encoder on each iteration starts every page from a new state.
        pdf::TFaxEncoder encoder(mode, page.Width());
        std::vector<std::uint8_t> out;
        for (int y = 0; y < page.Height(); ++y)
            encoder.FaxEncodeRow(page.ScanLine(y), out);
        // FaxFinish comes after the last row to complete the output.
        encoder.FaxFinish(out);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, page, size);
}

void BM_Group4_TextPage(benchmark::State& state)
{
    Fax(state, pdf::TFaxMode::Group4);
}
void BM_Group3TwoD_TextPage(benchmark::State& state)
{
    Fax(state, pdf::TFaxMode::Group3TwoD);
}

// Rows fed one at a time, as AddImage does (colour rows already turned to red, green, blue).
void Lzw(benchmark::State& state, const TIEBitmap& bitmap)
{
    std::size_t size = 0;
    for (auto _ : state)
    {
        auto encoder = std::make_unique<pdf::TLzwEncoder>();
        std::vector<std::uint8_t> out;
        for (int y = 0; y < bitmap.Height(); ++y)
            encoder->LzwEncode(bitmap.ScanLine(y), bitmap.RowBytes(), out);
        encoder->LzwFinish(out);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, bitmap, size);
}

void BM_Lzw_TextPage(benchmark::State& state)
{
    Lzw(state, TextPage());
}
void BM_Lzw_Photo(benchmark::State& state)
{
    Lzw(state, Photo());
}

void BM_Jpeg_Photo(benchmark::State& state)
{
    const TIEBitmap& photo = Photo();
    std::size_t size = 0;
    for (auto _ : state)
    {
        // Encode takes the whole bitmap at once and returns the encoded bytes.
        const auto out = pdf::TJpegEncoder::Encode(photo);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, photo, size);
}

BENCHMARK(BM_RunLength_TextPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Group4_TextPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Group3TwoD_TextPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lzw_TextPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lzw_Photo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg_Photo)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
