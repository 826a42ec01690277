#include "imaging/TLanczosResampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace imaging
{

namespace
{

constexpr double kSupport = 3.0;

inline std::uint8_t ClampToByte(std::int32_t sum)
{
    const std::int32_t v = (sum + (TLanczosResampler::kOne >> 1)) >> TLanczosResampler::kShift;
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Columns pass: each output row of width x channels bytes is a weighted sum of source rows.
void ResampleRows(const std::uint8_t* src, std::size_t srcStride, std::size_t rowLength,
                  std::uint8_t* dst, std::size_t dstStride, int dstHeight,
                  const TLanczosResampler::TAxisWeights& weights)
{
    std::vector<std::int32_t> sums(rowLength);
    std::int32_t* acc = sums.data();
    for (int y = 0; y < dstHeight; ++y)
    {
        const int first = weights.first[static_cast<std::size_t>(y)];
        const int count = weights.count[static_cast<std::size_t>(y)];
        const std::int32_t* w =
            &weights.value[static_cast<std::size_t>(y) * static_cast<std::size_t>(weights.stride)];
        {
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

// Rows pass: each output pixel of a row is a weighted sum of neighbouring source pixels.
template <int kChannels>
void ResampleColumns(const std::uint8_t* src, std::size_t srcStride, int height, std::uint8_t* dst,
                     std::size_t dstStride, int dstWidth,
                     const TLanczosResampler::TAxisWeights& weights)
{
    for (int y = 0; y < height; ++y)
    {
        const std::uint8_t* s = src + static_cast<std::size_t>(y) * srcStride;
        std::uint8_t* d = dst + static_cast<std::size_t>(y) * dstStride;
        const std::int32_t* w = weights.value.data();
        for (int x = 0; x < dstWidth; ++x, w += weights.stride, d += kChannels)
        {
            const std::uint8_t* p =
                s +
                static_cast<std::size_t>(weights.first[static_cast<std::size_t>(x)]) * kChannels;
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
}

} // namespace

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
    const double scale = static_cast<double>(srcSize) / dstSize;
    const double filterScale = std::max(scale, 1.0);
    const double support = kSupport * filterScale;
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
        int first = static_cast<int>(std::ceil(centre - support - 0.5));
        int last = static_cast<int>(std::floor(centre + support - 0.5));
        first = std::clamp(first, 0, srcSize - 1);
        last = std::clamp(last, first, srcSize - 1);
        last = std::min(last, first + result.stride - 1);
        const int count = last - first + 1;
        double total = 0;
        for (int k = 0; k < count; ++k)
        {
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
            if (w[k] > w[largest])
                largest = k;
        }
        w[largest] += kOne - fixedTotal;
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
    std::vector<std::uint8_t> between;
    if (dstHeight != srcHeight)
    {
        const TAxisWeights weights = AxisWeights(srcHeight, dstHeight);
        if (dstWidth == srcWidth)
        {
            ResampleRows(src, srcStride, srcRowLength, dst, dstStride, dstHeight, weights);
            return;
        }
        between.resize(srcRowLength * static_cast<std::size_t>(dstHeight));
        ResampleRows(src, srcStride, srcRowLength, between.data(), srcRowLength, dstHeight,
                     weights);
        rows = between.data();
        rowsStride = srcRowLength;
    }
    if (dstWidth == srcWidth)
    {
        for (int y = 0; y < dstHeight; ++y)
            std::memcpy(dst + static_cast<std::size_t>(y) * dstStride,
                        rows + static_cast<std::size_t>(y) * rowsStride, srcRowLength);
        return;
    }
    const TAxisWeights weights = AxisWeights(srcWidth, dstWidth);
    if (channels == 3)
        ResampleColumns<3>(rows, rowsStride, dstHeight, dst, dstStride, dstWidth, weights);
    else
        ResampleColumns<1>(rows, rowsStride, dstHeight, dst, dstStride, dstWidth, weights);
}

} // namespace imaging
