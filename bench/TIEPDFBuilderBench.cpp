// Speed of the PDF writer core: number formatting, page content building, and saving a document
// whose image data waits in spool files.

#include "pdf/PdfFormat.h"
#include "pdf/TIEPDFBuilder.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace
{

// Counts bytes and throws them away.
class TNullSink : public pdf::IByteSink
{
public:
    using IByteSink::Write;
    // Write only adds the byte count to the position and keeps nothing, so the save is timed
    // without real output cost. Position then reports how many bytes the save produced.
    void Write(const void*, std::size_t count) override { m_position += count; }
    std::uint64_t Position() const override { return m_position; }

private:
    std::uint64_t m_position = 0;
};

void BM_FormatFixed(benchmark::State& state)
{
    std::string out;
    double value = 0.001;
    for (auto _ : state)
    {
        out.clear();
        for (int i = 0; i < 1000; ++i)
            pdf::AppendFixed(out, value + i * 0.37);
        benchmark::DoNotOptimize(out.data());
        value += 1e-6;
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FormatFixed);

void BM_PageNumbers(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The builder is made inside the timed loop, so each iteration builds and saves a fresh
        // 1000-page document.
        pdf::TIEPDFBuilder builder;
        for (int page = 0; page < 1000; ++page)
        {
            builder.AddPage(595, 842);
            // PageCount is read after AddPage, so the pages carry the texts "1" through "1000".
            builder.AddText(std::to_string(builder.PageCount()), "Times-Roman", 297, 814, 18, 0, 0,
                            1, 0, 1, 0, 1);
        }
        TNullSink sink;
        builder.SaveToStream(sink, pdf::TDocumentInfo{});
        benchmark::DoNotOptimize(sink.Position());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PageNumbers)->Unit(benchmark::kMillisecond);

// Pages each holding one spooled stream of range(0) MiB: the save copies them back in blocks.
void BM_SaveSpooledImages(benchmark::State& state)
{
    // The shift by 20 turns range(0) into MiB. For example, Arg(16) gives 16 << 20 = 16,777,216
    // bytes per page.
    const std::size_t imageBytes = static_cast<std::size_t>(state.range(0)) << 20;
    const std::vector<std::uint8_t> data(imageBytes, 0x5A);
    constexpr int kPages = 16;
    for (auto _ : state)
    {
        // Building and spooling run with the timer paused, so only SaveToStream is measured.
        state.PauseTiming();
        pdf::TIEPDFBuilder builder;
        for (int page = 0; page < kPages; ++page)
        {
            builder.AddPage(595, 842);
            auto stream = std::make_unique<pdf::TIEPDFStreamObject>(data.data(), data.size());
            // The unique_ptr moves ownership, not the object, so this reference still reaches the
            // stream once the builder holds it.
            auto& image = *stream;
            builder.RegisterObject(image);
            builder.AppendImageStream(std::move(stream));
            image.SpoolToTempFile();
        }
        state.ResumeTiming();
        TNullSink sink;
        builder.SaveToStream(sink, pdf::TDocumentInfo{});
        benchmark::DoNotOptimize(sink.Position());
    }
    // The bytes are iterations × 16 pages × the image size.
    state.SetBytesProcessed(state.iterations() * kPages * static_cast<std::int64_t>(imageBytes));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the peak for the whole process, in kilobytes on Linux, so dividing by 1024
    // gives MiB. The peak includes the source vector data.
    state.counters["maxRssMiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_SaveSpooledImages)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
