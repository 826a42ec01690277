// Conversions with a searchable text layer, read by Tesseract from pictures of text that
// ImageMagick draws with system fonts: English and Chinese, straight and turned, one a page and
// in a 2 x 2 grid. poppler reads the words back (in order, and where the pictures show them),
// poppler and MuPDF draw the pages exactly as without the layer.

#include "convert/TConversionJob.h"
#include "support/ConversionFixtures.h"
#include "support/PdfPageViews.h"
#include "support/TestSupport.h"
#include "support/TextLayerChecks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using convert::ConversionSettings;
using convert::TPictureItem;
using testsupport::RunCommand;
using testsupport::TTempDir;

constexpr const char* kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kChineseFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The English picture: 1600 x 700 pixels, three lines at 64 pixels.
constexpr int kEnglishWidth = 1600;
constexpr int kEnglishHeight = 700;
struct TDrawnLine
{
    int x;
    int baseline;
    const char* text;
};
const TDrawnLine kEnglishLines[] = {{80, 160, "Quarterly receipt"},
                                    {80, 330, "Invoice number 4711"},
                                    {80, 500, "Total amount paid"}};

class TRecordingListener : public convert::IConversionListener
{
public:
    void ConversionStarted(int, std::string_view) override {}
    void PictureStarted(int, int) override {}
    void PictureUnreadable(const TPictureItem& item, const std::string&) override
    {
        unreadable.push_back(item.path.filename().string());
    }
    void PictureWithoutText(const TPictureItem& item, const std::string& reason) override
    {
        withoutText.push_back(item.path.filename().string());
        reasons.push_back(reason);
    }
    void FileSaved(const fs::path&) override {}
    void ConversionFinished(const convert::TConversionOutcome& outcome) override
    {
        success = outcome.success;
    }
    std::vector<std::string> unreadable;
    std::vector<std::string> withoutText;
    std::vector<std::string> reasons;
    bool success = false;
};

void Draw(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = {"convert"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const auto result = RunCommand(command);
    ASSERT_EQ(result.exitCode, 0) << result.output;
}

// The ImageMagick arguments that draw lines of text on a white picture.
std::vector<std::string> TextPicture(int width, int height, const char* font, int size,
                                     const std::vector<TDrawnLine>& lines)
{
    std::vector<std::string> arguments = {"-size",
                                          std::to_string(width) + "x" + std::to_string(height),
                                          "xc:white",
                                          "-font",
                                          font,
                                          "-pointsize",
                                          std::to_string(size),
                                          "-fill",
                                          "black"};
    for (const TDrawnLine& line : lines)
    {
        arguments.push_back("-annotate");
        arguments.push_back("+" + std::to_string(line.x) + "+" + std::to_string(line.baseline));
        arguments.push_back(line.text);
    }
    return arguments;
}

// Where the English picture shows a word of its lines: the box of its ink in pixels, as
// ImageMagick finds it in a picture holding that word alone at the same place.
struct TInkBox
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

TInkBox InkOfWord(const fs::path& folder, int line, const std::string& word)
{
    const TDrawnLine& drawn = kEnglishLines[line];
    const std::string text = drawn.text;
    // The word is drawn alone, moved right by the advance of the text before it in the line.
    std::vector<std::string> arguments = {
        "-size",    std::to_string(kEnglishWidth) + "x" + std::to_string(kEnglishHeight),
        "xc:white", "-font",
        kLatinFont, "-pointsize",
        "64"};
    const auto at = text.find(word);
    EXPECT_NE(at, std::string::npos);
    // That advance: the ink of "prefix|" ends that much further right than the ink of "|".
    const fs::path prefixPicture = folder / "prefix.png";
    Draw({"-size", "4000x200", "xc:white", "-font", kLatinFont, "-pointsize", "64", "-fill",
          "black", "-annotate", "+0+100", text.substr(0, at) + "|", prefixPicture.string()});
    Draw({"-size", "4000x200", "xc:white", "-font", kLatinFont, "-pointsize", "64", "-fill",
          "black", "-annotate", "+0+100", "|", (folder / "bar.png").string()});
    const auto trimOf = [](const fs::path& picture)
    {
        const auto result = RunCommand({"convert", picture.string(), "-format", "%@", "info:"});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        int w = 0, h = 0, x = 0, y = 0;
        EXPECT_EQ(std::sscanf(result.output.c_str(), "%dx%d+%d+%d", &w, &h, &x, &y), 4)
            << result.output;
        return TInkBox{x, y, x + w, y + h};
    };
    const int advance = trimOf(prefixPicture).right - trimOf(folder / "bar.png").right;
    const fs::path wordPicture = folder / "word.png";
    arguments.insert(arguments.end(), {"-fill", "black", "-annotate",
                                       "+" + std::to_string(drawn.x + advance) + "+" +
                                           std::to_string(drawn.baseline),
                                       word, wordPicture.string()});
    Draw(arguments);
    return trimOf(wordPicture);
}

// The pictures and the documents made of them, once for all the cases: the four pictures one
// a page and in a 2 x 2 grid, each with the text layer (simplified Chinese and English) and
// without it.
class TTextLayerJob : public testing::Test
{
protected:
    struct TShared
    {
        TTempDir dir;
        std::vector<TPictureItem> items;
        fs::path pages, pagesPlain, grid, gridPlain;
        TRecordingListener pagesListener, gridListener;
        TInkBox invoice, number, paid;
    };

    static void SetUpTestSuite()
    {
        s = new TShared;
        const TTempDir& dir = s->dir;
        const std::vector<TDrawnLine> english(std::begin(kEnglishLines), std::end(kEnglishLines));
        // A JPEG large enough to be decoded reduced for its page: the text is read from the
        // picture read once more at the reading size.
        auto arguments = TextPicture(kEnglishWidth, kEnglishHeight, kLatinFont, 64, english);
        arguments.insert(arguments.end(), {"-quality", "92", (dir / "english.jpg").string()});
        Draw(arguments);
        // The same picture lying on its side: turned a quarter counter-clockwise in the list.
        Draw({(dir / "english.jpg").string(), "-rotate", "90", (dir / "turned.png").string()});
        arguments = TextPicture(1200, 500, kChineseFont, 40,
                                {{60, 120, "扫描的收据可以搜索"},
                                 {60, 240, "中文文本识别测试"},
                                 {60, 360, "今天天气很好"}});
        arguments.push_back((dir / "chinese.png").string());
        Draw(arguments);
        Draw({"-size", "600x400", "xc:white", (dir / "blank.png").string()});
        s->invoice = InkOfWord(dir.Path(), 1, "Invoice");
        s->number = InkOfWord(dir.Path(), 1, "4711");
        s->paid = InkOfWord(dir.Path(), 2, "paid");

        s->items = {{dir / "english.jpg", 0, 0},
                    {dir / "turned.png", 0, 90},
                    {dir / "chinese.png", 0, 0},
                    {dir / "blank.png", 0, 0}};
        s->pages = dir / "pages.pdf";
        s->pagesPlain = dir / "pages-plain.pdf";
        s->grid = dir / "grid.pdf";
        s->gridPlain = dir / "grid-plain.pdf";
        ConversionSettings settings;
        settings.textLanguages = "chi_sim+eng";
        convert::TJobOptions options;
        options.jobs = 2;
        convert::RunConversion(s->items, settings, {s->pages, {}}, s->pagesListener, options);
        settings.merge = "2 x 2";
        convert::RunConversion(s->items, settings, {s->grid, {}}, s->gridListener, options);
        settings.textLanguages.clear();
        TRecordingListener plain;
        convert::RunConversion(s->items, settings, {s->gridPlain, {}}, plain, options);
        settings.merge = "None";
        convert::RunConversion(s->items, settings, {s->pagesPlain, {}}, plain, options);
    }

    static void TearDownTestSuite()
    {
        delete s;
        s = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s->pagesListener.success);
        ASSERT_TRUE(s->gridListener.success);
    }

    static TShared* s;
};

TTextLayerJob::TShared* TTextLayerJob::s = nullptr;

// The text of one page, without its line breaks and with single spaces.
std::string PageText(const fs::path& pdf, int page, bool raw = false)
{
    std::vector<std::string> command = {"pdftotext",          "-q", "-f",
                                        std::to_string(page), "-l", std::to_string(page)};
    if (raw)
        command.push_back("-raw");
    command.insert(command.end(), {pdf.string(), "-"});
    const auto result = RunCommand(command);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::string text;
    for (const char c : result.output)
    {
        const char d = (c == '\n' || c == '\f') ? ' ' : c;
        if (d == ' ' && (text.empty() || text.back() == ' '))
            continue;
        text += d;
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

TEST_F(TTextLayerJob, EnglishWordsComeBackInReadingOrderStraightAndTurned)
{
    const std::string expected = "Quarterly receipt Invoice number 4711 Total amount paid";
    EXPECT_EQ(PageText(s->pages, 1), expected);
    EXPECT_EQ(PageText(s->pages, 2), expected);
}

TEST_F(TTextLayerJob, ChineseTextIsFound)
{
    const std::string text = testsupport::WithoutSpaces(PageText(s->pages, 3));
    EXPECT_NE(text.find("扫描的收据可以搜索"), std::string::npos) << text;
    EXPECT_NE(text.find("今天天气很好"), std::string::npos) << text;
}

// In a grid each picture's words follow each other in the page's content, picture by picture
// (rows from the top, columns from the left), as a viewer copies them.
TEST_F(TTextLayerJob, GridKeepsEachPicturesWordsTogether)
{
    const std::string text = PageText(s->grid, 1, /*raw=*/true);
    const std::string english = "Quarterly receipt Invoice number 4711 Total amount paid";
    const auto first = text.find(english);
    ASSERT_NE(first, std::string::npos) << text;
    const auto second = text.find(english, first + english.size());
    ASSERT_NE(second, std::string::npos) << text;
    const auto chinese = testsupport::WithoutSpaces(text.substr(second + english.size()));
    EXPECT_NE(chinese.find("今天天气很好"), std::string::npos) << text;
}

// Each word's box, as poppler reports it, lies within a few points of the ink the picture shows
// at that place: left and right edges, and the line's height around the ink.
TEST_F(TTextLayerJob, WordsLieWhereThePicturesShowThem)
{
    struct TCase
    {
        const char* what;
        const fs::path* pdf;
        int page;
        int image; // which image of the page
    };
    const TCase cases[] = {{"straight page", &s->pages, 1, 0},
                           {"turned page", &s->pages, 2, 0},
                           {"grid, first cell", &s->grid, 1, 0},
                           {"grid, second cell (turned)", &s->grid, 1, 1}};
    const std::vector<testsupport::TPdfWord> pageWords = testsupport::PdfWords(s->pages);
    const std::vector<testsupport::TPdfWord> gridWords = testsupport::PdfWords(s->grid);
    for (const TCase& c : cases)
    {
        const auto views = testsupport::InspectPdf(*c.pdf);
        ASSERT_GE(views.size(), static_cast<std::size_t>(c.page));
        const auto& image = views[static_cast<std::size_t>(c.page - 1)].images.at(
            static_cast<std::size_t>(c.image));
        const double scale = image.width / kEnglishWidth;
        const std::vector<testsupport::TPdfWord>& words =
            c.pdf == &s->pages ? pageWords : gridWords;
        const std::pair<const char*, TInkBox> inks[] = {
            {"Invoice", s->invoice}, {"4711", s->number}, {"paid", s->paid}};
        for (const auto& [text, ink] : inks)
        {
            // The word of this page inside this image's box.
            const testsupport::TPdfWord* found = nullptr;
            for (const auto& word : words)
            {
                if (word.page == c.page && word.text == text && word.xMin >= image.left - 1 &&
                    word.xMax <= image.left + image.width + 1 && word.yMin >= image.top - 1 &&
                    word.yMax <= image.top + image.height + 1)
                    found = &word;
            }
            ASSERT_NE(found, nullptr) << c.what << ": " << text;
            const double inkLeft = image.left + ink.left * scale;
            const double inkRight = image.left + ink.right * scale;
            const double inkTop = image.top + ink.top * scale;
            const double inkBottom = image.top + ink.bottom * scale;
            EXPECT_NEAR(found->xMin, inkLeft, 3) << c.what << ": " << text;
            EXPECT_NEAR(found->xMax, inkRight, 3) << c.what << ": " << text;
            EXPECT_LE(found->yMin, inkTop + 2) << c.what << ": " << text;
            EXPECT_GE(found->yMax, inkBottom - 2) << c.what << ": " << text;
            EXPECT_LE(found->yMax - found->yMin, 1.6 * (inkBottom - inkTop) + 2)
                << c.what << ": " << text;
        }
    }
}

TEST_F(TTextLayerJob, PagesRenderExactlyAsWithoutTheLayer)
{
    EXPECT_TRUE(testsupport::QpdfCheck(s->pages));
    EXPECT_TRUE(testsupport::QpdfCheck(s->grid));
    const std::pair<const fs::path*, const fs::path*> documents[] = {{&s->pages, &s->pagesPlain},
                                                                     {&s->grid, &s->gridPlain}};
    for (const auto& [with, without] : documents)
    {
        const int pages = with == &s->pages ? 4 : 1;
        for (int page = 1; page <= pages; ++page)
        {
            const auto poppler = testsupport::RenderPdfPage(*with, page, 60);
            ASSERT_GT(poppler.width, 0);
            EXPECT_TRUE(poppler.pixels == testsupport::RenderPdfPage(*without, page, 60).pixels)
                << *with << " page " << page << " (poppler)";
            const auto mupdf = testsupport::RenderPdfPageWithMupdf(*with, page, 60);
            ASSERT_GT(mupdf.width, 0);
            EXPECT_TRUE(mupdf.pixels ==
                        testsupport::RenderPdfPageWithMupdf(*without, page, 60).pixels)
                << *with << " page " << page << " (MuPDF)";
        }
    }
}

TEST_F(TTextLayerJob, PictureWithoutTextIsWrittenWithOneWarning)
{
    EXPECT_EQ(s->pagesListener.withoutText, std::vector<std::string>{"blank.png"});
    EXPECT_EQ(s->gridListener.withoutText, std::vector<std::string>{"blank.png"});
    EXPECT_TRUE(s->pagesListener.unreadable.empty());
}

// Recognizers are reused from picture to picture and thread to thread: the document is the same
// byte for byte whatever the number of threads.
TEST_F(TTextLayerJob, DocumentIsTheSameWhateverTheNumberOfThreads)
{
    const testsupport::TSourceDateEpoch fixedDate;
    const std::vector<TPictureItem> items = {s->items[0], s->items[2], s->items[0]};
    ConversionSettings settings;
    settings.textLanguages = "eng";
    std::vector<std::vector<std::uint8_t>> documents;
    for (const int jobs : {1, 3})
    {
        convert::TJobOptions options;
        options.jobs = jobs;
        TRecordingListener listener;
        const fs::path file = s->dir / ("jobs" + std::to_string(jobs) + ".pdf");
        convert::RunConversion(items, settings, {file, {}}, listener, options);
        ASSERT_TRUE(listener.success);
        documents.push_back(testsupport::ReadFileBytes(file));
    }
    EXPECT_TRUE(documents[0] == documents[1]);
}

// A text layer that finds nothing leaves the document exactly as without text recognition; so
// does one whose languages are not installed, which is reported once, with the first picture.
TEST(TTextLayerJobWithoutText, DocumentIsTheSameAsWithoutRecognition)
{
    TTempDir dir;
    const testsupport::TSourceDateEpoch fixedDate;
    ASSERT_EQ(RunCommand({"convert", "-size", "300x200", "xc:white", "-fill", "gray50", "-draw",
                          "rectangle 40,40 260,160", (dir / "shape.png").string()})
                  .exitCode,
              0);
    const std::vector<TPictureItem> items = {{dir / "shape.png", 0, 0}, {dir / "shape.png", 0, 90}};
    ConversionSettings settings;
    TRecordingListener plainListener;
    convert::RunConversion(items, settings, {dir / "plain.pdf", {}}, plainListener);
    ASSERT_TRUE(plainListener.success);
    const auto plain = testsupport::ReadFileBytes(dir / "plain.pdf");

    struct TCase
    {
        const char* languages;
        std::vector<std::string> warned;
    };
    const TCase cases[] = {{"eng", {"shape.png", "shape.png"}}, {"zz_missing", {"shape.png"}}};
    for (const TCase& c : cases)
    {
        settings.textLanguages = c.languages;
        TRecordingListener listener;
        convert::RunConversion(items, settings, {dir / "text.pdf", {}}, listener);
        EXPECT_TRUE(listener.success) << c.languages;
        EXPECT_EQ(listener.withoutText, c.warned) << c.languages;
        EXPECT_TRUE(testsupport::ReadFileBytes(dir / "text.pdf") == plain) << c.languages;
    }
}

} // namespace
