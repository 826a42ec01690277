/*
 * Checks pdf::RunLengthEncode byte for byte against the PDF run-length form: a length byte n from
 * 0 to 127 comes before n + 1 literal bytes, a byte from 129 to 255 comes before one byte repeated
 * 257 minus it times, and 128 ends the data. It then decodes random mixed data with libtiff's
 * PackBits reader and measures the output against a size bound.
 */
#include "pdf/encoders/RunLengthEncode.h"

#include "TTiffOracle.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

Bytes Repeat(std::uint8_t value, std::size_t count)
{
    return Bytes(count, value);
}

// Values wrap at 256, but counts up to 129 give no two equal neighbours, so the encoder sees pure
// literal data.
Bytes Counting(std::size_t count)
{
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>(i);
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

struct TRleCase
{
    const char* name;
    Bytes in;
    Bytes out;
};

void PrintTo(const TRleCase& c, std::ostream* os)
{
    *os << c.name;
}

// The split rules as traced: Repeat(9, 130) is a run of 128 (byte 129) then a run of 2 (byte 255);
// Repeat(9, 129) leaves its last byte as a one-byte literal (length byte 0); in {1, 2, 3, 3, 3, 3,
// 4, 5} the literal 1, 2, 3 (length byte 2) takes the first 3 and a run of three (254) takes the
// rest.
const TRleCase kRleCases[] = {
    {"SingleByte", {0x41}, {0, 0x41, 128}},
    {"LiteralTakesFirstByteOfPair", {'A', 'B', 'B', 'B'}, {1, 'A', 'B', 255, 'B', 128}},
    {"PairIsARun", {7, 7}, {255, 7, 128}},
    {"LongestRun", Repeat(9, 128), {129, 9, 128}},
    {"RunSplitsAt128", Repeat(9, 130), {129, 9, 255, 9, 128}},
    {"RunOf129LeavesALiteral", Repeat(9, 129), {129, 9, 0, 9, 128}},
    {"LongestLiteral", Counting(128), Join({{127}, Counting(128), {128}})},
    {"LiteralSplitsAt128", Counting(129), Join({{127}, Counting(128), {0, 128, 128}})},
    {"LiteralThenRunThenLiteral", {1, 2, 3, 3, 3, 3, 4, 5}, {2, 1, 2, 3, 254, 3, 1, 4, 5, 128}},
};

class RunLengthEncode : public testing::TestWithParam<TRleCase>
{
};

TEST_P(RunLengthEncode, ExactBytes)
{
    const TRleCase& c = GetParam();
    EXPECT_EQ(pdf::RunLengthEncode(c.in.data(), c.in.size()), c.out);
}

INSTANTIATE_TEST_SUITE_P(TRunLength, RunLengthEncode, testing::ValuesIn(kRleCases),
                         testsupport::TCaseName());

// libtiff's PackBits reader decodes the same byte form (it skips the 128 at the end), so mixed
// data round-trips through a decoder that is not ours; the size stays within its bound.
TEST(TRunLength, RoundTripsThroughLibtiffWithinTheSizeBound)
{
    std::mt19937 random(7);
    Bytes data;
    for (int block = 0; block < 400; ++block)
    {
        // Each block is either one repeated byte or values from 0 to 2, which mix short runs with
        // literals; the fixed seed gives the same data on every run.
        const auto length = static_cast<std::size_t>(random() % 300 + 1);
        if (random() % 2 == 0)
            data.insert(data.end(), length, static_cast<std::uint8_t>(random()));
        else
            for (std::size_t i = 0; i < length; ++i)
                data.push_back(static_cast<std::uint8_t>(random() % 3));
    }
    const Bytes encoded = pdf::RunLengthEncode(data.data(), data.size());
    // The bound allows one length byte per 128 input bytes, rounded up, plus the end byte.
    EXPECT_LE(encoded.size(), data.size() + (data.size() + 127) / 128 + 1);
    ASSERT_EQ(encoded.back(), 128);

    testsupport::TTempDir dir;
    const Bytes decoded = testsupport::DecodeWithLibtiff(
        dir.Path(), testsupport::TTiffCoding::PackBits, encoded, static_cast<int>(data.size()), 1);
    EXPECT_EQ(decoded, data);
}

// Data without any pair of equal neighbours is the worst case for the size.
TEST(TRunLength, NeverNeedsMoreThanTheBound)
{
    Bytes data(1000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i % 2);
    // Alternating 0 and 1 is all literals: 1000 bytes in ceil(1000 / 128) = 8 blocks, so 8 length
    // bytes plus the end byte 128.
    EXPECT_EQ(pdf::RunLengthEncode(data.data(), data.size()).size(), 1000u + 8u + 1u);
}

} // namespace
