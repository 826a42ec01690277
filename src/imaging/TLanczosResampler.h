#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imaging
{

// Lanczos-3 resampling of 8-bit pixel planes. Separable: the weights of each axis are worked
// out once per call in floating point, normalised, and applied in 14-bit fixed point.
// When a picture shrinks the kernel widens by the shrink factor, so every source pixel counts.
class TLanczosResampler
{
public:
    // The Lanczos-3 kernel: sinc(x) * sinc(x / 3) for |x| < 3, else 0.
    static double Kernel(double x);

    // Weights of one axis: output pixel i takes count[i] source pixels from first[i] on.
    struct TAxisWeights
    {
        std::vector<int> first;
        std::vector<int> count;
        int stride = 0;                  // weights kept per output pixel
        std::vector<std::int32_t> value; // stride per output pixel, summing to kOne
    };
    static constexpr int kShift = 14;
    static constexpr std::int32_t kOne = 1 << kShift;

    // Weights that map srcSize pixels onto dstSize pixels (both at least 1).
    static TAxisWeights AxisWeights(int srcSize, int dstSize);

    // The inner loops have processor-specific forms (SSE4.1 on x86) chosen at run time; tests
    // switch them off to check that the portable loops give the same pixels.
    static bool VectorPathsAllowed();
    static void AllowVectorPaths(bool allowed);

    // Resamples a plane of srcWidth x srcHeight pixels of channels bytes each (rows srcStride
    // bytes apart) into dstWidth x dstHeight pixels at dst (rows dstStride bytes apart).
    static void ResamplePlane(const std::uint8_t* src, int srcWidth, int srcHeight,
                              std::size_t srcStride, int channels, std::uint8_t* dst, int dstWidth,
                              int dstHeight, std::size_t dstStride);
};

} // namespace imaging
