#pragma once

#include <cstdint>
#include <vector>

#include "pdf/encoders/TBitWriter.h"

namespace pdf
{

// The two CCITT codings a 1-bit image can be stored in.
enum class TFaxMode
{
    Group4,     // every row two-dimensional against the row above, no EOL (PDF K -1)
    Group3TwoD, // EOL and tag bit before each row; the first row one-dimensional (PDF K 1)
};

// Codes a 1-bit image row by row in CCITT fax form. Pixel bits: leftmost pixel in the most
// significant bit of the first byte, 0 white, 1 black; only the first width bits of a row count.
// Rows follow each other without byte alignment; FaxFinish ends the data. One encoder codes one
// image; the reference row is kept as the list of its colour changes.
class TFaxEncoder
{
public:
    TFaxEncoder(TFaxMode mode, int width);

    // Codes one row of ceil(width / 8) bytes and appends the whole bytes that are complete.
    void FaxEncodeRow(const std::uint8_t* row, std::vector<std::uint8_t>& out);
    // Writes the end of the data (Group 4: two EOL, Group 3: one EOL), pads the last byte with
    // 0 bits and appends it. The encoder is then spent.
    void FaxFinish(std::vector<std::uint8_t>& out);

private:
    void FindChanges(const std::uint8_t* row, std::vector<int>& changes) const;
    void PutRun(int length, bool black);
    void CodeOneDimensional(const std::vector<int>& changes);
    void CodeTwoDimensional(const std::vector<int>& changes, const std::vector<int>& reference);

    TFaxMode m_mode;
    int m_width;
    bool m_firstRow = true;
    std::vector<int> m_reference; // changing elements of the row above, then sentinels
    std::vector<int> m_current;
    TBitWriter m_writer;
};

} // namespace pdf
