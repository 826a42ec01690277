#include "pdf/encoders/TLzwEncoder.h"

#include "TTiffOracle.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

Bytes Encode(const Bytes& data)
{
    auto encoder = std::make_unique<pdf::TLzwEncoder>();
    Bytes out;
    encoder->LzwEncode(data.data(), data.size(), out);
    encoder->LzwFinish(out);
    return out;
}

// Packs (code, width) pairs most significant bit first and pads the last byte with 0.
Bytes Pack(const std::vector<std::pair<unsigned, int>>& codes)
{
    Bytes out;
    unsigned long long bits = 0;
    int count = 0;
    for (const auto& [code, width] : codes)
    {
        bits = (bits << width) | code;
        count += width;
        while (count >= 8)
        {
            out.push_back(static_cast<std::uint8_t>(bits >> (count - 8)));
            count -= 8;
        }
    }
    if (count > 0)
        out.push_back(static_cast<std::uint8_t>(bits << (8 - count)));
    return out;
}

struct TLzwCase
{
    const char* name;
    Bytes in;
    Bytes out;
};

void PrintTo(const TLzwCase& c, std::ostream* os)
{
    *os << c.name;
}

const TLzwCase kLzwCases[] = {
    // 256, 0x41, 257 in 9 bits each.
    {"SingleByte", {0x41}, {0x80, 0x10, 0x60, 0x20}},
    {"KnownVector",
     {0x2D, 0x2D, 0x2D, 0x2D, 0x2D, 0x41, 0x2D, 0x2D, 0x2D, 0x42},
     {0x80, 0x0B, 0x60, 0x50, 0x22, 0x0C, 0x0C, 0x85, 0x01}},
};

class LzwEncode : public testing::TestWithParam<TLzwCase>
{
};

TEST_P(LzwEncode, ExactBytes)
{
    EXPECT_EQ(Encode(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(TLzwEncoder, LzwEncode, testing::ValuesIn(kLzwCases),
                         testsupport::TCaseName());

// Bytes in which no pair of neighbours comes twice: every byte after the first then writes one
// single-byte code and makes one table entry, so the code widths can be read off the position.
Bytes DistinctPairs(std::size_t count)
{
    std::set<std::pair<int, int>> used;
    Bytes out{0};
    while (out.size() < count)
    {
        const int last = out.back();
        int next = 255;
        while (next >= 0 && used.count({last, next}) != 0)
            --next;
        if (next < 0)
            break;
        used.insert({last, next});
        out.push_back(static_cast<std::uint8_t>(next));
    }
    return out;
}

// Code i (0-based, after the clear code) is written while the next free code is 258 + i: codes
// 0..253 in 9 bits (the last just before entry 511 is made), 254..765 in 10, 766..1789 in 11,
// from 1790 on in 12. Code 3836 fills the table to 4093; the clear code follows in 12 bits and
// the table starts again at 9 bits.
TEST(TLzwEncoder, WidensBeforeEntries511And1023And2047AndClearsAtTheTableLimit)
{
    const Bytes data = DistinctPairs(4200);
    ASSERT_EQ(data.size(), 4200u);
    std::vector<std::pair<unsigned, int>> codes{{256, 9}};
    for (std::size_t i = 0; i < data.size(); ++i)
    {
        int width = 12;
        if (i <= 253)
            width = 9;
        else if (i <= 765)
            width = 10;
        else if (i <= 1789)
            width = 11;
        if (i >= 3837)
        {
            const std::size_t j = i - 3837; // after the clear code
            width = j <= 253 ? 9 : 10;
        }
        codes.emplace_back(data[i], width);
        if (i == 3836)
            codes.emplace_back(256, 12);
    }
    // 4200 - 3837 = 363 codes after the clear: the last (pending) one is still 10 bits wide.
    codes.emplace_back(257, 10);
    EXPECT_EQ(Encode(data), Pack(codes));
}

// The last code and the end-of-data code: the width grows between them when the pending code
// is written with the next free code at 511.
TEST(TLzwEncoder, FinishWidensLikeAnyOtherCode)
{
    const Bytes data = DistinctPairs(254);
    std::vector<std::pair<unsigned, int>> codes{{256, 9}};
    for (const std::uint8_t byte : data)
        codes.emplace_back(byte, 9);
    codes.emplace_back(257, 10);
    EXPECT_EQ(Encode(data), Pack(codes));
}

Bytes RandomBytes(std::size_t count, unsigned alphabet, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes out(count);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(random() % alphabet);
    return out;
}

// Rows of a scanned-looking page: mostly 0xFF with short marks, repeated in many rows.
Bytes PageRows(int rowBytes, int rows)
{
    Bytes out(static_cast<std::size_t>(rowBytes) * rows, 0xFF);
    std::mt19937 random(5);
    for (int y = 0; y < rows; ++y)
        if (y % 20 < 12)
            for (int x = 2; x < rowBytes - 2; x += 3 + static_cast<int>(random() % 6))
                out[static_cast<std::size_t>(y) * rowBytes + x] =
                    static_cast<std::uint8_t>(random());
    return out;
}

struct TLzwData
{
    const char* name;
    int rowBytes;
    int rows;
    Bytes data;
};

void PrintTo(const TLzwData& c, std::ostream* os)
{
    *os << c.name;
}

TLzwData MakeData(const char* name, int rowBytes, int rows, Bytes data)
{
    return {name, rowBytes, rows, std::move(data)};
}

// Many table fills (noise), long strings (one repeated byte), mixed page rows.
const TLzwData kLzwData[] = {
    MakeData("Noise", 400, 150, RandomBytes(60000, 256, 1)),
    MakeData("FewSymbols", 300, 100, RandomBytes(30000, 4, 2)),
    MakeData("OneRepeatedByte", 1000, 70, Bytes(70000, 0x5A)),
    MakeData("PageRows", 310, 200, PageRows(310, 200)),
    MakeData("OneByte", 1, 1, {0x00}),
};

class LzwRoundTrip : public testing::TestWithParam<TLzwData>
{
};

// Fed one row at a time, the rows form one code sequence that libtiff's LZW decoder (which
// reads the same early-changing form) turns back into the data.
TEST_P(LzwRoundTrip, LibtiffDecodesRowByRowInput)
{
    const TLzwData& c = GetParam();
    auto encoder = std::make_unique<pdf::TLzwEncoder>();
    Bytes encoded;
    for (int y = 0; y < c.rows; ++y)
        encoder->LzwEncode(c.data.data() + static_cast<std::size_t>(y) * c.rowBytes,
                           static_cast<std::size_t>(c.rowBytes), encoded);
    encoder->LzwFinish(encoded);
    EXPECT_EQ(encoded, Encode(c.data)) << "row-by-row input must give the one-block code";

    testsupport::TTempDir dir;
    EXPECT_EQ(testsupport::DecodeWithLibtiff(dir.Path(), testsupport::TTiffCoding::Lzw, encoded,
                                             c.rowBytes, c.rows),
              c.data);
}

INSTANTIATE_TEST_SUITE_P(TLzwEncoder, LzwRoundTrip, testing::ValuesIn(kLzwData),
                         testsupport::TCaseName());

} // namespace
