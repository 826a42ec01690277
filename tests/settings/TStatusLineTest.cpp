/*
 * Checks that StatusLineText builds the status line from a message table loaded from a temporary
 * file whose Messages section holds each case's text. Judging by the rows, each %1 becomes the
 * count and the first tip follows a zero count, the second any other count. An empty Messages
 * section falls back to the table's built-in texts.
 */
#include "settings/TStatusLine.h"
#include "settings/TIniFile.h"
#include "settings/TMessageTable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{

struct TStatusCase
{
    const char* name;
    const char* messages; // the "Messages" section; empty: the built-in texts
    int count;
    // When true, the cases show the lower-case word "files" becoming "file" for a count of 1 only,
    // while "Files" is left as written.
    bool singular;
    const char* expected;
};

// Lets gtest print only the case name in failure messages and test names, instead of the raw
// struct.
void PrintTo(const TStatusCase& c, std::ostream* os)
{
    *os << c.name;
}

class TStatusLineTest : public ::testing::TestWithParam<TStatusCase>
{
};

TEST_P(TStatusLineTest, ComposesCountAndHint)
{
    const TStatusCase& c = GetParam();
    const testsupport::TTempDir folder;
    const auto file = folder / "Test.isl";
    // The section header is always written, so the empty "built-in" row gives a section with no
    // keys.
    testsupport::WriteFileText(file, std::string("[Messages]\n") + c.messages);
    settings::TMessageTable messages;
    messages.LoadMessages(file);
    EXPECT_EQ(settings::StatusLineText(messages, c.count, c.singular), c.expected);
}

// Three keys in the form the table expects: MS_Total with %1 for the count, MS_Tip1 for a zero
// count and MS_Tip2 otherwise.
constexpr const char* kEnglish = "MS_Total=%1 files in the list.\n"
                                 "MS_Tip1=Add pictures.\n"
                                 "MS_Tip2=Click Convert; the files become one PDF.\n";

const TStatusCase kStatusCases[] = {
    {"none", kEnglish, 0, true, "0 files in the list. Add pictures."},
    {"one", kEnglish, 1, true, "1 file in the list. Click Convert; the files become one PDF."},
    {"two", kEnglish, 2, true, "2 files in the list. Click Convert; the files become one PDF."},
    {"one-without-singular", kEnglish, 1, false,
     "1 files in the list. Click Convert; the files become one PDF."},
    {"only-lower-case-word", "MS_Total=%1 Files, files\nMS_Tip2=x\n", 1, true, "1 Files, file x"},
    {"count-twice", "MS_Total=%1 of %1\nMS_Tip2=go\n", 3, true, "3 of 3 go"},
    {"built-in", "", 1, true,
     "列表中共有 1 个图片， 点击“开始转换”按钮将列表中的图片制作成PDF文件。"},
};
INSTANTIATE_TEST_SUITE_P(StatusLine, TStatusLineTest, ::testing::ValuesIn(kStatusCases),
                         testsupport::TCaseName());

} // namespace
