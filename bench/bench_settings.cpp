// Settings and language files: parsing a document of many keys and reading every key of its
// section, at sizes up to the 4 MiB a file may have. The time per byte stays the same as the
// document grows (bytes_per_second in the output), so parsing is linear in the file.

#include "settings/TIniFile.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

// A section of keys "k0=0", "k1=1", ... filling about `bytes` bytes.
std::string ManyKeys(std::size_t bytes)
{
    std::string text = "[OPTION]\n";
    for (int i = 0; text.size() < bytes; ++i)
        text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    return text;
}

void BM_ParseAndReadEveryKey(benchmark::State& state)
{
    const std::string text = ManyKeys(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
    {
        const settings::TIniFile ini = settings::TIniFile::FromText(text);
        benchmark::DoNotOptimize(ini.ReadSectionValues("OPTION"));
        benchmark::DoNotOptimize(ini.ReadInteger("OPTION", "k12345", 0));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseAndReadEveryKey)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 4 << 20)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
