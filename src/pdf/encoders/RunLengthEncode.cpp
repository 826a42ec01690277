#include "pdf/encoders/RunLengthEncode.h"

namespace pdf
{

namespace
{
constexpr std::size_t kMaxRun = 128;
constexpr std::uint8_t kEndOfData = 128;
} // namespace

std::vector<std::uint8_t> RunLengthEncode(const std::uint8_t* data, std::size_t count)
{
    std::vector<std::uint8_t> out;
    out.reserve(count + (count + kMaxRun - 1) / kMaxRun + 1);
    std::size_t j = 0;
    while (j < count)
    {
        // How many bytes from j on repeat byte j.
        std::size_t r = 1;
        while (j + r < count && r < kMaxRun && data[j + r] == data[j])
            ++r;
        if (r >= 2)
        {
            out.push_back(static_cast<std::uint8_t>(257 - r));
            out.push_back(data[j]);
            j += r;
            continue;
        }
        // A literal runs while neighbours differ; it takes in the first byte of a pair that
        // stops it, so the pair's second byte starts the next unit.
        std::size_t e = j + 1;
        while (e < count && data[e] != data[e - 1] && e - j < kMaxRun)
            ++e;
        out.push_back(static_cast<std::uint8_t>(e - j - 1));
        out.insert(out.end(), data + j, data + e);
        j = e;
    }
    out.push_back(kEndOfData);
    return out;
}

} // namespace pdf
