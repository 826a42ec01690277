/*
 * Resamples an 8-bit plane of one or three channels per pixel with a Lanczos-3 filter, in two
 * separable passes. AxisWeights turns a source and target length into, for each output position, a
 * first source index, a tap count and fixed-point weights that sum to exactly kOne. ResamplePlane
 * runs the vertical pass (ResampleRows, weighting whole source rows) into an intermediate buffer,
 * then the horizontal pass (ResampleColumns, weighting neighbouring pixels), and skips any axis
 * whose size is unchanged. On x86 each pass picks an SSE4.1 version at run time when the processor
 * has it and the shared flag set by AllowVectorPaths allows it.
 */
#include "imaging/TLanczosResampler.h"

#include "imaging/TDefaultInitAllocator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace imaging
{

namespace
{

// The kernel is zero at a distance of three pixels or more; when shrinking, that reach is widened
// by the scale factor in AxisWeights.
constexpr double kSupport = 3.0;

// Rounds the fixed-point sum to the nearest level by adding half of kOne before the shift, then
// clamps, because the negative lobes of the kernel can push a sum below 0 or above 255 next to
// sharp edges.
inline std::uint8_t ClampToByte(std::int32_t sum)
{
    const std::int32_t v = (sum + (TLanczosResampler::kOne >> 1)) >> TLanczosResampler::kShift;
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Columns pass: each output row of width x channels bytes is a weighted sum of source rows.
// Written as plain loops over whole rows so that the compiler vectorises them; it is compiled
// twice, once for the baseline processor and once with SSE4.1 (32-bit vector multiplies).
[[gnu::always_inline]] inline void
ResampleRowsKernel(const std::uint8_t* src, std::size_t srcStride, std::size_t rowLength,
                   std::uint8_t* dst, std::size_t dstStride, int dstHeight,
                   const TLanczosResampler::TAxisWeights& weights)
{
    // One 32-bit sum per byte of the row, reused for every output row, so the buffer is allocated
    // once per call.
    std::vector<std::int32_t> sums(rowLength);
    std::int32_t* acc = sums.data();
    for (int y = 0; y < dstHeight; ++y)
    {
        // The taps of output row y: count source rows from first on, with weights in a slot of
        // weights.stride values of which only the first count are used.
        const int first = weights.first[static_cast<std::size_t>(y)];
        const int count = weights.count[static_cast<std::size_t>(y)];
        const std::int32_t* w =
            &weights.value[static_cast<std::size_t>(y) * static_cast<std::size_t>(weights.stride)];
        {
            // The first tap assigns instead of adding, so acc needs no clearing; this needs count
            // of at least 1, which AxisWeights always gives.
            const std::uint8_t* s = src + static_cast<std::size_t>(first) * srcStride;
            const std::int32_t w0 = w[0];
            for (std::size_t x = 0; x < rowLength; ++x)
                acc[x] = w0 * s[x];
        }
        for (int k = 1; k < count; ++k)
        {
            const std::uint8_t* s = src + static_cast<std::size_t>(first + k) * srcStride;
            const std::int32_t wk = w[k];
            for (std::size_t x = 0; x < rowLength; ++x)
                acc[x] += wk * s[x];
        }
        std::uint8_t* d = dst + static_cast<std::size_t>(y) * dstStride;
        for (std::size_t x = 0; x < rowLength; ++x)
            d[x] = ClampToByte(acc[x]);
    }
}

// Rows pass, one row: each output pixel is a weighted sum of neighbouring source pixels.
template <int kChannels>
[[gnu::always_inline]] inline void ResampleRowScalar(const std::uint8_t* s, std::uint8_t* d,
                                                     int dstWidth,
                                                     const TLanczosResampler::TAxisWeights& weights)
{
    // Weights are laid out one slot of weights.stride values per output pixel, so w moves on by
    // stride each time.
    const std::int32_t* w = weights.value.data();
    for (int x = 0; x < dstWidth; ++x, w += weights.stride, d += kChannels)
    {
        const std::uint8_t* p =
            s + static_cast<std::size_t>(weights.first[static_cast<std::size_t>(x)]) * kChannels;
        const int count = weights.count[static_cast<std::size_t>(x)];
        std::int32_t sum[kChannels] = {};
        for (int k = 0; k < count; ++k, p += kChannels)
        {
            for (int c = 0; c < kChannels; ++c)
                sum[c] += w[k] * p[c];
        }
        for (int c = 0; c < kChannels; ++c)
            d[c] = ClampToByte(sum[c]);
    }
}

template <int kChannels>
void ResampleColumnsPlain(const std::uint8_t* src, std::size_t srcStride, int height,
                          std::uint8_t* dst, std::size_t dstStride, int dstWidth,
                          const TLanczosResampler::TAxisWeights& weights)
{
    // Rows are independent: the same horizontal weights apply to each one.
    for (int y = 0; y < height; ++y)
        ResampleRowScalar<kChannels>(src + static_cast<std::size_t>(y) * srcStride,
                                     dst + static_cast<std::size_t>(y) * dstStride, dstWidth,
                                     weights);
}

void ResampleRowsPlain(const std::uint8_t* src, std::size_t srcStride, std::size_t rowLength,
                       std::uint8_t* dst, std::size_t dstStride, int dstHeight,
                       const TLanczosResampler::TAxisWeights& weights)
{
    // The baseline copy of the shared kernel; ResampleRowsSse41 is the same body built for SSE4.1.
    ResampleRowsKernel(src, srcStride, rowLength, dst, dstStride, dstHeight, weights);
}

#if defined(__x86_64__) || defined(__i386__)
constexpr bool kHaveVectorPaths = true;

// The target attribute lets only this copy use SSE4.1 instructions, so it may only be called when
// UseSse41 is true.
__attribute__((target("sse4.1"))) void
ResampleRowsSse41(const std::uint8_t* src, std::size_t srcStride, std::size_t rowLength,
                  std::uint8_t* dst, std::size_t dstStride, int dstHeight,
                  const TLanczosResampler::TAxisWeights& weights)
{
    ResampleRowsKernel(src, srcStride, rowLength, dst, dstStride, dstHeight, weights);
}

// Rows pass for 24-bit pixels with SSE4.1: the three channels of a pixel travel together in
// one vector of four 32-bit lanes, so each tap costs one load, one widening, one multiply and
// one add. Every load takes four bytes at a pixel, one byte beyond its three (the fourth lane
// is computed and thrown away); the last row of the plane has nothing after it, so it is done
// by the scalar code.
__attribute__((target("sse4.1"))) void
ResampleColumns3Sse41(const std::uint8_t* src, std::size_t srcStride, int height, std::uint8_t* dst,
                      std::size_t dstStride, int dstWidth,
                      const TLanczosResampler::TAxisWeights& weights)
{
    const __m128i half = _mm_set1_epi32(TLanczosResampler::kOne >> 1);
    const __m128i zero = _mm_setzero_si128();
    // With a height of 1 this loop does nothing and the only row goes to the scalar code after it.
    for (int y = 0; y + 1 < height; ++y)
    {
        const std::uint8_t* s = src + static_cast<std::size_t>(y) * srcStride;
        std::uint8_t* d = dst + static_cast<std::size_t>(y) * dstStride;
        const std::int32_t* w = weights.value.data();
        for (int x = 0; x < dstWidth; ++x, w += weights.stride, d += 3)
        {
            const std::uint8_t* p =
                s + static_cast<std::size_t>(weights.first[static_cast<std::size_t>(x)]) * 3;
            const int count = weights.count[static_cast<std::size_t>(x)];
            __m128i sum = zero;
            for (int k = 0; k < count; ++k, p += 3)
            {
                // memcpy reads the four bytes at any alignment without breaking the aliasing
                // rules.
                std::int32_t four;
                std::memcpy(&four, p, sizeof four);
                // Widens the four bytes to four 32-bit lanes: blue, green, red and the byte after
                // the pixel.
                const __m128i pixel = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(four));
                // _mm_mullo_epi32 (32-bit lane multiply) is the SSE4.1 instruction this path
                // depends on.
                sum = _mm_add_epi32(sum, _mm_mullo_epi32(pixel, _mm_set1_epi32(w[k])));
            }
            // Round, shift and clamp to 0..255 in the vector, then store three bytes.
            sum = _mm_srai_epi32(_mm_add_epi32(sum, half), TLanczosResampler::kShift);
            // Saturating packs, 32 to 16 bits signed then 16 to 8 bits unsigned, clamp exactly as
            // ClampToByte does: a shifted sum of -5 becomes 0, one of 300 becomes 255.
            const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(sum, zero), zero);
            const std::int32_t packed = _mm_cvtsi128_si32(bytes);
            // Only three bytes are stored, so nothing beyond this output pixel is written.
            std::memcpy(d, &packed, 3);
        }
    }
    // The guard keeps a height of 0 from addressing row -1.
    if (height > 0)
        ResampleRowScalar<3>(src + static_cast<std::size_t>(height - 1) * srcStride,
                             dst + static_cast<std::size_t>(height - 1) * dstStride, dstWidth,
                             weights);
}

bool UseSse41()
{
    // A function-local static: the processor is asked once, and its initialisation is thread-safe
    // by the language rules.
    static const bool kSupported = __builtin_cpu_supports("sse4.1");
    // The flag is read on every call, so AllowVectorPaths affects later resamples.
    return kSupported && TLanczosResampler::VectorPathsAllowed();
}
#else
constexpr bool kHaveVectorPaths = false;
#endif

void ResampleRows(const std::uint8_t* src, std::size_t srcStride, std::size_t rowLength,
                  std::uint8_t* dst, std::size_t dstStride, int dstHeight,
                  const TLanczosResampler::TAxisWeights& weights)
{
#if defined(__x86_64__) || defined(__i386__)
    if (UseSse41())
        return ResampleRowsSse41(src, srcStride, rowLength, dst, dstStride, dstHeight, weights);
#endif
    ResampleRowsPlain(src, srcStride, rowLength, dst, dstStride, dstHeight, weights);
}

template <int kChannels>
void ResampleColumns(const std::uint8_t* src, std::size_t srcStride, int height, std::uint8_t* dst,
                     std::size_t dstStride, int dstWidth,
                     const TLanczosResampler::TAxisWeights& weights)
{
#if defined(__x86_64__) || defined(__i386__)
    // Only three-channel pixels have a vector horizontal path; one channel always takes the scalar
    // code.
    if constexpr (kChannels == 3)
    {
        if (UseSse41())
            return ResampleColumns3Sse41(src, srcStride, height, dst, dstStride, dstWidth, weights);
    }
#endif
    ResampleColumnsPlain<kChannels>(src, srcStride, height, dst, dstStride, dstWidth, weights);
}

// Starts as true only where vector paths were compiled in.
std::atomic<bool> g_vectorPathsAllowed{kHaveVectorPaths};

} // namespace

bool TLanczosResampler::VectorPathsAllowed()
{
    return g_vectorPathsAllowed.load(std::memory_order_relaxed);
}

void TLanczosResampler::AllowVectorPaths(bool allowed)
{
    // Anded with kHaveVectorPaths so the flag cannot be switched on where no vector code exists;
    // relaxed order suffices since the flag guards no other data.
    g_vectorPathsAllowed.store(allowed && kHaveVectorPaths, std::memory_order_relaxed);
}

// Lanczos-3: sinc(x) times sinc(x/3), written as 3 sin(pi x) sin(pi x / 3) / (pi x)^2. Near zero
// it returns 1 to avoid 0/0. Example: x = 0.5 gives 3 x 1 x 0.5 / 2.467, about 0.608; x = 1 gives
// 0.
double TLanczosResampler::Kernel(double x)
{
    x = std::fabs(x);
    if (x < 1e-12)
        return 1.0;
    if (x >= kSupport)
        return 0.0;
    const double px = std::numbers::pi * x;
    return kSupport * std::sin(px) * std::sin(px / kSupport) / (px * px);
}

TLanczosResampler::TAxisWeights TLanczosResampler::AxisWeights(int srcSize, int dstSize)
{
    TAxisWeights result;
    // Source pixels per output pixel: 1000 to 250 gives 4, 100 to 400 gives 0.25.
    const double scale = static_cast<double>(srcSize) / dstSize;
    // When shrinking, the kernel is stretched by the scale so it averages every source pixel it
    // covers; when enlarging it keeps its own width.
    const double filterScale = std::max(scale, 1.0);
    const double support = kSupport * filterScale;
    // The most taps any output position can need: at scale 4, support is 12 and stride ceil(24) +
    // 2 = 26; enlarging gives 8. It never exceeds the source length.
    result.stride = std::min(srcSize, static_cast<int>(std::ceil(support * 2)) + 2);
    result.first.resize(static_cast<std::size_t>(dstSize));
    result.count.resize(static_cast<std::size_t>(dstSize));
    result.value.assign(static_cast<std::size_t>(dstSize) * static_cast<std::size_t>(result.stride),
                        0);
    std::vector<double> real(static_cast<std::size_t>(result.stride));
    for (int i = 0; i < dstSize; ++i)
    {
        // Pixel centres: output pixel i covers source coordinates around (i + 0.5) * scale.
        const double centre = (i + 0.5) * scale;
        // Source pixels whose centres j + 0.5 lie within support of centre. At scale 4, i = 0:
        // centre 2, first ceil(-10.5) = -10, clamped to 0, last floor(13.5) = 13, so 14 taps.
        int first = static_cast<int>(std::ceil(centre - support - 0.5));
        int last = static_cast<int>(std::floor(centre + support - 0.5));
        // Clamping drops taps beyond the edges; dividing by total below restores a sum of one.
        first = std::clamp(first, 0, srcSize - 1);
        last = std::clamp(last, first, srcSize - 1);
        // Keeps the taps inside the stride-sized slot.
        last = std::min(last, first + result.stride - 1);
        const int count = last - first + 1;
        double total = 0;
        for (int k = 0; k < count; ++k)
        {
            // Distances are divided by filterScale, which stretches the kernel when shrinking.
            real[static_cast<std::size_t>(k)] = Kernel((first + k + 0.5 - centre) / filterScale);
            total += real[static_cast<std::size_t>(k)];
        }
        std::int32_t* w =
            &result.value[static_cast<std::size_t>(i) * static_cast<std::size_t>(result.stride)];
        if (std::fabs(total) < 1e-9)
        {
            // Cannot happen for a centre inside the source; keeps the nearest pixel if it did.
            w[0] = kOne;
            result.first[static_cast<std::size_t>(i)] =
                std::clamp(static_cast<int>(centre), 0, srcSize - 1);
            result.count[static_cast<std::size_t>(i)] = 1;
            continue;
        }
        // Normalised and rounded; the rounding remainder goes to the largest weight so that the
        // weights sum to exactly one and a flat area stays flat.
        std::int32_t fixedTotal = 0;
        int largest = 0;
        for (int k = 0; k < count; ++k)
        {
            w[k] = static_cast<std::int32_t>(
                std::lround(real[static_cast<std::size_t>(k)] / total * kOne));
            fixedTotal += w[k];
            // The largest weight is chosen by its fixed-point value, so the remainder goes to the
            // central tap.
            if (w[k] > w[largest])
                largest = k;
        }
        w[largest] += kOne - fixedTotal;
        // Set only after the weights are final, together with count.
        result.first[static_cast<std::size_t>(i)] = first;
        result.count[static_cast<std::size_t>(i)] = count;
    }
    return result;
}

void TLanczosResampler::ResamplePlane(const std::uint8_t* src, int srcWidth, int srcHeight,
                                      std::size_t srcStride, int channels, std::uint8_t* dst,
                                      int dstWidth, int dstHeight, std::size_t dstStride)
{
    // Rows first (a vectorisable pass over whole rows), then columns on the fewer rows left.
    const std::size_t srcRowLength =
        static_cast<std::size_t>(srcWidth) * static_cast<std::size_t>(channels);
    const std::uint8_t* rows = src;
    std::size_t rowsStride = srcStride;
    std::vector<std::uint8_t, TDefaultInitAllocator<std::uint8_t>> between;
    // The vertical pass runs only when the height changes.
    if (dstHeight != srcHeight)
    {
        const TAxisWeights weights = AxisWeights(srcHeight, dstHeight);
        // With the width unchanged, the vertical result goes straight into dst and no buffer is
        // needed.
        if (dstWidth == srcWidth)
        {
            ResampleRows(src, srcStride, srcRowLength, dst, dstStride, dstHeight, weights);
            return;
        }
        // Holds dstHeight rows of the source width, packed without padding; its length becomes the
        // stride of the second pass.
        between.resize(srcRowLength * static_cast<std::size_t>(dstHeight));
        ResampleRows(src, srcStride, srcRowLength, between.data(), srcRowLength, dstHeight,
                     weights);
        rows = between.data();
        rowsStride = srcRowLength;
    }
    // Width unchanged: rows are copied from the intermediate buffer, or from src when neither size
    // changed.
    if (dstWidth == srcWidth)
    {
        for (int y = 0; y < dstHeight; ++y)
            std::memcpy(dst + static_cast<std::size_t>(y) * dstStride,
                        rows + static_cast<std::size_t>(y) * rowsStride, srcRowLength);
        return;
    }
    const TAxisWeights weights = AxisWeights(srcWidth, dstWidth);
    // Three channels take the 24-bit path; any other count is resampled as one byte per pixel.
    if (channels == 3)
        ResampleColumns<3>(rows, rowsStride, dstHeight, dst, dstStride, dstWidth, weights);
    else
        ResampleColumns<1>(rows, rowsStride, dstHeight, dst, dstStride, dstWidth, weights);
}

} // namespace imaging
