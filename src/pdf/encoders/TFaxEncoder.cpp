/*
 * Fax-codes rows of 1-bit pixels, with bit 1 as black and the leftmost pixel in the top bit, for
 * the CCITT fax filter. For each row, FindChanges lists the positions where the colour changes,
 * padded with sentinels. The row is then coded either one-dimensionally as alternating white and
 * black runs, or two-dimensionally against the previous row's list held in m_reference. After each
 * row the two lists swap roles. Bits go through m_writer, and each row call writes whole bytes
 * only and carries up to 7 bits into the next call, so rows must be fed in order to one encoder
 * and FaxFinish must come last.
 */
#include "pdf/encoders/TFaxEncoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace pdf
{

namespace
{

// A code sits in the low `length` bits of `bits`, with its first bit highest; the longest code
// here has 13 bits, so 16 bits hold every one.
struct TFaxCode
{
    std::uint16_t bits;
    std::uint8_t length;
};

// Turns a code written as '0' and '1' characters into its bits and length.
consteval TFaxCode Code(const char* text)
{
    // Leading zeros count toward the length but add nothing to the bits: "011" gives bits 3 and
    // length 3, while "0001" gives bits 1 and length 4.
    TFaxCode code{0, 0};
    for (; *text != '\0'; ++text)
    {
        code.bits = static_cast<std::uint16_t>((code.bits << 1) | (*text == '1' ? 1 : 0));
        ++code.length;
    }
    return code;
}

// Terminating codes for runs of 0 to 63 white pixels.
constexpr TFaxCode kWhiteTerminating[64] = {
    Code("00110101"), Code("000111"),   Code("0111"),     Code("1000"),     Code("1011"),
    Code("1100"),     Code("1110"),     Code("1111"),     Code("10011"),    Code("10100"),
    Code("00111"),    Code("01000"),    Code("001000"),   Code("000011"),   Code("110100"),
    Code("110101"),   Code("101010"),   Code("101011"),   Code("0100111"),  Code("0001100"),
    Code("0001000"),  Code("0010111"),  Code("0000011"),  Code("0000100"),  Code("0101000"),
    Code("0101011"),  Code("0010011"),  Code("0100100"),  Code("0011000"),  Code("00000010"),
    Code("00000011"), Code("00011010"), Code("00011011"), Code("00010010"), Code("00010011"),
    Code("00010100"), Code("00010101"), Code("00010110"), Code("00010111"), Code("00101000"),
    Code("00101001"), Code("00101010"), Code("00101011"), Code("00101100"), Code("00101101"),
    Code("00000100"), Code("00000101"), Code("00001010"), Code("00001011"), Code("01010010"),
    Code("01010011"), Code("01010100"), Code("01010101"), Code("00100100"), Code("00100101"),
    Code("01011000"), Code("01011001"), Code("01011010"), Code("01011011"), Code("01001010"),
    Code("01001011"), Code("00110010"), Code("00110011"), Code("00110100"),
};

// Terminating codes for runs of 0 to 63 black pixels.
constexpr TFaxCode kBlackTerminating[64] = {
    Code("0000110111"),   Code("010"),          Code("11"),           Code("10"),
    Code("011"),          Code("0011"),         Code("0010"),         Code("00011"),
    Code("000101"),       Code("000100"),       Code("0000100"),      Code("0000101"),
    Code("0000111"),      Code("00000100"),     Code("00000111"),     Code("000011000"),
    Code("0000010111"),   Code("0000011000"),   Code("0000001000"),   Code("00001100111"),
    Code("00001101000"),  Code("00001101100"),  Code("00000110111"),  Code("00000101000"),
    Code("00000010111"),  Code("00000011000"),  Code("000011001010"), Code("000011001011"),
    Code("000011001100"), Code("000011001101"), Code("000001101000"), Code("000001101001"),
    Code("000001101010"), Code("000001101011"), Code("000011010010"), Code("000011010011"),
    Code("000011010100"), Code("000011010101"), Code("000011010110"), Code("000011010111"),
    Code("000001101100"), Code("000001101101"), Code("000011011010"), Code("000011011011"),
    Code("000001010100"), Code("000001010101"), Code("000001010110"), Code("000001010111"),
    Code("000001100100"), Code("000001100101"), Code("000001010010"), Code("000001010011"),
    Code("000000100100"), Code("000000110111"), Code("000000111000"), Code("000000100111"),
    Code("000000101000"), Code("000001011000"), Code("000001011001"), Code("000000101011"),
    Code("000000101100"), Code("000001011010"), Code("000001100110"), Code("000001100111"),
};

// Make-up codes for 64, 128, ... 2560 pixels: index n holds the code of (n + 1) * 64. From 1792
// on both colours share the same codes.
constexpr TFaxCode kWhiteMakeUp[40] = {
    Code("11011"),        Code("10010"),        Code("010111"),       Code("0110111"),
    Code("00110110"),     Code("00110111"),     Code("01100100"),     Code("01100101"),
    Code("01101000"),     Code("01100111"),     Code("011001100"),    Code("011001101"),
    Code("011010010"),    Code("011010011"),    Code("011010100"),    Code("011010101"),
    Code("011010110"),    Code("011010111"),    Code("011011000"),    Code("011011001"),
    Code("011011010"),    Code("011011011"),    Code("010011000"),    Code("010011001"),
    Code("010011010"),    Code("011000"),       Code("010011011"),    Code("00000001000"),
    Code("00000001100"),  Code("00000001101"),  Code("000000010010"), Code("000000010011"),
    Code("000000010100"), Code("000000010101"), Code("000000010110"), Code("000000010111"),
    Code("000000011100"), Code("000000011101"), Code("000000011110"), Code("000000011111"),
};

// Black make-up codes are indexed like the white ones: index 0 is 64 and index 39 is 2560. From
// index 27 (1792) on, the entries repeat the white table.
constexpr TFaxCode kBlackMakeUp[40] = {
    Code("0000001111"),    Code("000011001000"),  Code("000011001001"),  Code("000001011011"),
    Code("000000110011"),  Code("000000110100"),  Code("000000110101"),  Code("0000001101100"),
    Code("0000001101101"), Code("0000001001010"), Code("0000001001011"), Code("0000001001100"),
    Code("0000001001101"), Code("0000001110010"), Code("0000001110011"), Code("0000001110100"),
    Code("0000001110101"), Code("0000001110110"), Code("0000001110111"), Code("0000001010010"),
    Code("0000001010011"), Code("0000001010100"), Code("0000001010101"), Code("0000001011010"),
    Code("0000001011011"), Code("0000001100100"), Code("0000001100101"), Code("00000001000"),
    Code("00000001100"),   Code("00000001101"),   Code("000000010010"),  Code("000000010011"),
    Code("000000010100"),  Code("000000010101"),  Code("000000010110"),  Code("000000010111"),
    Code("000000011100"),  Code("000000011101"),  Code("000000011110"),  Code("000000011111"),
};

// Pass mode: b2 lies left of a1, so a0 jumps to b2 and keeps its colour.
constexpr TFaxCode kPass = Code("0001");
// Horizontal mode: two runs, a0 to a1 and a1 to a2, follow as one-dimensional run codes.
constexpr TFaxCode kHorizontal = Code("001");
// Vertical modes for a1 - b1 = -3 .. 3.
constexpr TFaxCode kVertical[7] = {Code("0000010"), Code("000010"), Code("010"),    Code("1"),
                                   Code("011"),     Code("000011"), Code("0000011")};
// Eleven zeros and a one; in the non-Group 4 mode, one tag bit follows it on each row to say how
// the row is coded.
constexpr TFaxCode kEndOfLine = Code("000000000001");

// A longer run is split: 3000 black pixels become make-up 2560, then make-up 384 (index 5), then
// terminating 56.
constexpr int kLongestMakeUp = 2560;
// Enough copies of the row width after the real changes that a1, a2, b1 and b2 can always be
// read without a bounds check.
constexpr int kSentinels = 4;

// The load is big-endian so that countl_zero counts from the leftmost pixel of the eight bytes;
// memcpy allows the row to be unaligned.
std::uint64_t LoadBigEndian64(const std::uint8_t* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    return word;
}

// First pixel position at or after start whose bit differs from black (true: bit 1), or a value
// of at least width when there is none. Whole bytes and words of one colour are skipped at once.
int NextChange(const std::uint8_t* row, std::size_t rowBytes, int start, bool black)
{
    // XOR with the colour being searched turns its pixels into 0 bits, so the first 1 bit is the
    // change.
    const std::uint8_t flip = black ? 0xFF : 0x00;
    std::size_t index = static_cast<std::size_t>(start) >> 3;
    // A start past the last byte is at least width already, because rowBytes * 8 >= width.
    if (index >= rowBytes)
        return start;
    // The mask drops pixels left of start within its byte: start 11 reads byte 1 masked with 0xFF
    // >> 3 = 0x1F.
    auto first = static_cast<std::uint8_t>((row[index] ^ flip) & (0xFFu >> (start & 7)));
    if (first != 0)
        return static_cast<int>(index * 8) + std::countl_zero(first);
    ++index;
    const std::uint64_t flipWord = black ? ~std::uint64_t{0} : 0;
    // Words are read only while eight whole bytes remain, so no load goes past the row; the tail
    // is handled byte by byte below.
    while (index + 8 <= rowBytes)
    {
        const std::uint64_t word = LoadBigEndian64(row + index) ^ flipWord;
        if (word != 0)
            return static_cast<int>(index * 8) + std::countl_zero(word);
        index += 8;
    }
    for (; index < rowBytes; ++index)
    {
        const auto byte = static_cast<std::uint8_t>(row[index] ^ flip);
        if (byte != 0)
            return static_cast<int>(index * 8) + std::countl_zero(byte);
    }
    return static_cast<int>(rowBytes * 8);
}

} // namespace

TFaxEncoder::TFaxEncoder(TFaxMode mode, int width) : m_mode(mode), m_width(width)
{
    if (width < 1)
        throw std::invalid_argument("a fax-coded row needs at least one pixel");
    // Group 4 starts against an all-white row: no changes at all.
    m_reference.assign(kSentinels, m_width);
}

void TFaxEncoder::FindChanges(const std::uint8_t* row, std::vector<int>& changes) const
{
    changes.clear();
    // Rows are byte-aligned, so width 10 takes 2 bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(m_width) + 7) / 8;
    bool black = false;
    int position = 0;
    for (;;)
    {
        position = NextChange(row, rowBytes, position, black);
        // A change found in the padding bits of the last byte also lands at or beyond m_width, and
        // it ends the list like a real end of row.
        if (position >= m_width)
            break;
        changes.push_back(position);
        black = !black;
    }
    // The list always ends in m_width sentinels, and its first entry turns the row black; a row
    // with no black pixel has the sentinels alone.
    changes.insert(changes.end(), kSentinels, m_width);
}

void TFaxEncoder::PutRun(int length, bool black)
{
    const TFaxCode* makeUp = black ? kBlackMakeUp : kWhiteMakeUp;
    while (length > kLongestMakeUp)
    {
        m_writer.Put(makeUp[kLongestMakeUp / 64 - 1].bits, makeUp[kLongestMakeUp / 64 - 1].length);
        length -= kLongestMakeUp;
    }
    if (length >= 64)
    {
        const TFaxCode& code = makeUp[length / 64 - 1];
        m_writer.Put(code.bits, code.length);
        length %= 64;
    }
    // A terminating code always closes the run, even one of length 0, such as the leading white
    // run of a row that starts black.
    const TFaxCode& code = black ? kBlackTerminating[length] : kWhiteTerminating[length];
    m_writer.Put(code.bits, code.length);
}

// With width 8 and changes {2, 5, 8, ...}, this writes white 2, black 3 and white 3, then stops at
// the first sentinel.
void TFaxEncoder::CodeOneDimensional(const std::vector<int>& changes)
{
    // Runs alternate white, black, ... starting with white (of length 0 if the row starts black).
    int position = 0;
    bool black = false;
    for (const int change : changes)
    {
        PutRun(change - position, black);
        if (change >= m_width)
            break;
        position = change;
        black = !black;
    }
}

void TFaxEncoder::CodeTwoDimensional(const std::vector<int>& changes,
                                     const std::vector<int>& reference)
{
    // Changing elements of both rows; even list positions turn the row black, odd ones white.
    // a0 starts as the imaginary white pixel before the row (position -1).
    int a0 = -1;
    bool black = false; // colour of a0
    std::size_t ia = 0; // first change of the coding row right of a0
    std::size_t ib = 0; // first change of the reference row right of a0
    while (a0 < m_width)
    {
        // The two scans only move forward, because a0 never moves left; the sentinels stop both of
        // them.
        while (changes[ia] <= a0)
            ++ia;
        while (reference[ib] <= a0)
            ++ib;
        // b1 must turn to the colour opposite a0's: to black at even positions.
        const std::size_t ib1 = ((ib & 1) == 0) == !black ? ib : ib + 1;
        const int a1 = changes[ia];
        const int b1 = reference[ib1];
        const int b2 = reference[ib1 + 1];
        // b2 left of a1 means the reference row changes twice before the coding row changes at
        // all.
        if (b2 < a1)
        {
            m_writer.Put(kPass.bits, kPass.length);
            a0 = b2;
            continue;
        }
        const int d = a1 - b1;
        // kVertical is indexed by d + 3, so d = 0 takes the 1-bit code "1".
        if (d >= -3 && d <= 3)
        {
            m_writer.Put(kVertical[d + 3].bits, kVertical[d + 3].length);
            a0 = a1;
            black = !black;
            continue;
        }
        // a2 is the change after a1, and it may be the m_width sentinel, which ends the row.
        const int a2 = changes[ia + 1];
        m_writer.Put(kHorizontal.bits, kHorizontal.length);
        // At the start of the row a0 is -1, but the first run counts from pixel 0, so a0 is
        // clamped to 0.
        PutRun(a1 - std::max(a0, 0), black);
        PutRun(a2 - a1, !black);
        // After the two runs, a0 is back on its own colour, so black stays unchanged.
        a0 = a2;
    }
}

void TFaxEncoder::FaxEncodeRow(const std::uint8_t* row, std::vector<std::uint8_t>& out)
{
    m_writer.Begin(out);
    FindChanges(row, m_current);
    // Group 4 codes every row two-dimensionally with no end-of-line codes. The other mode puts an
    // end-of-line code before each row, then a tag bit: 1 for the first row, which is coded
    // one-dimensionally, and 0 for every later row, which is coded against the previous one.
    if (m_mode == TFaxMode::Group4)
    {
        CodeTwoDimensional(m_current, m_reference);
    }
    else if (m_firstRow)
    {
        m_writer.Put(kEndOfLine.bits, kEndOfLine.length);
        m_writer.Put(1, 1);
        CodeOneDimensional(m_current);
    }
    else
    {
        m_writer.Put(kEndOfLine.bits, kEndOfLine.length);
        m_writer.Put(0, 1);
        CodeTwoDimensional(m_current, m_reference);
    }
    m_firstRow = false;
    // The row just coded becomes the reference for the next row, and the old reference's storage
    // is reused, because FindChanges clears it first.
    m_reference.swap(m_current);
    // Only whole bytes leave here; the pending bits are written at the front of the next row's
    // output.
    m_writer.FlushBytes();
}

void TFaxEncoder::FaxFinish(std::vector<std::uint8_t>& out)
{
    // Group 4 ends with two end-of-line codes and the other mode with one; the padding then writes
    // the last partial byte.
    m_writer.Begin(out);
    m_writer.Put(kEndOfLine.bits, kEndOfLine.length);
    if (m_mode == TFaxMode::Group4)
        m_writer.Put(kEndOfLine.bits, kEndOfLine.length);
    m_writer.PadToByte();
    m_reference = {};
    m_current = {};
}

} // namespace pdf
