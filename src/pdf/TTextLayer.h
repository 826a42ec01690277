#pragma once

#include <string>
#include <vector>

namespace pdf
{

// A box in the pixels of the picture that was read: left and top inclusive, right and bottom
// exclusive, y downwards.
struct TTextBox
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// One word read from a picture: its text (UTF-8), where the picture shows it and how sure the
// reading is (0 to 100).
struct TTextWord
{
    std::string text;
    TTextBox box;
    float confidence = 0;
};

// The words of one line, left to right, and the line's box.
struct TTextLine
{
    TTextBox box;
    std::vector<TTextWord> words;
};

// The text read from one picture, in reading order, in the pixels of a picture of width x
// height; the writer stretches it over the box the picture is drawn in.
struct TTextLayer
{
    int width = 0;
    int height = 0;
    std::vector<TTextLine> lines;
    bool Empty() const { return lines.empty(); }
};

} // namespace pdf
