// velmora-cli --ocr: the languages it takes, the package it names for a missing one, and a
// searchable document made from a picture of text.

#include "cli/TCliOptions.h"
#include "support/TestSupport.h"
#include "support/TextLayerChecks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using testsupport::TCommandResult;
using testsupport::TTempDir;

// Path of the built program, which these tests run as a separate process through RunCommand.
const std::string kCli = std::string(VELMORA_BIN_DIR) + "/velmora-cli";

// Takes arguments by value so the program path can be put in front without touching the caller's
// list.
TCommandResult Cli(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), kCli);
    return testsupport::RunCommand(arguments);
}

// Points the language data at another folder for one test.
class TDataFolder
{
public:
    // Saves any existing TESSDATA_PREFIX and overwrites it with folder. The destructor restores
    // the saved value, or unsets the variable if none was set, so later tests see the environment
    // as it was.
    explicit TDataFolder(const fs::path& folder)
    {
        if (const char* old = std::getenv("TESSDATA_PREFIX"))
            m_old = old;
        setenv("TESSDATA_PREFIX", folder.c_str(), 1);
    }
    ~TDataFolder()
    {
        if (m_old)
            setenv("TESSDATA_PREFIX", m_old->c_str(), 1);
        else
            unsetenv("TESSDATA_PREFIX");
    }

private:
    std::optional<std::string> m_old;
};

TEST(CliTextLayer, HelpListsTheOption)
{
    const std::string usage = cli::UsageText();
    EXPECT_NE(usage.find("--ocr LANGS"), std::string::npos) << usage;
    EXPECT_NE(usage.find("eng+chi_sim"), std::string::npos) << usage;
}

TEST(CliTextLayer, AutoTakesTheInstalledLanguagesEnglishFirst)
{
    // The test machine has the English and the simplified Chinese data (the package list).
    const std::string languages = cli::ResolveTextLanguages("auto");
    // rfind with position 0 checks that the list starts with eng+.
    EXPECT_EQ(languages.rfind("eng+", 0), 0u) << languages;
    EXPECT_NE(languages.find("+chi_sim"), std::string::npos) << languages;
    // An explicit list comes back unchanged, with its order kept.
    EXPECT_EQ(cli::ResolveTextLanguages("chi_sim+eng"), "chi_sim+eng");
}

// A language without its data stops the command before anything is written, naming the
// Debian package that brings it.
TEST(CliTextLayer, MissingLanguageNamesThePackageToInstall)
{
    TTempDir dir;
    // a.png is empty; the expected failure is the language message, not a complaint about the
    // picture.
    testsupport::WriteFileText(dir / "a.png", "");
    struct TCase
    {
        const char* languages;
        bool emptyDataFolder;
        const char* message;
    };
    // The package name is the language code lowercased, with _ turned into -, so zz_Missing gives
    // tesseract-ocr-zz-missing. Two missing languages give the plural form naming both. auto with
    // an empty data folder asks for eng.
    const TCase cases[] = {
        {"eng+zz_Missing", false, "install the Debian package tesseract-ocr-zz-missing."},
        {"chi_tra+kor", false,
         "install the Debian packages tesseract-ocr-chi-tra tesseract-ocr-kor."},
        {"auto", true, "install the Debian package tesseract-ocr-eng."},
    };
    for (const TCase& c : cases)
    {
        // Created inside the loop, so the redirected data folder is undone at the end of each
        // case.
        std::optional<TDataFolder> data;
        if (c.emptyDataFolder)
            data.emplace(dir.Path());
        const TCommandResult result =
            Cli({"--ocr", c.languages, "-o", (dir / "out.pdf").string(), (dir / "a.png").string()});
        EXPECT_EQ(result.exitCode, 1) << c.languages << ": " << result.output;
        EXPECT_NE(result.output.find(c.message), std::string::npos)
            << c.languages << ": " << result.output;
        // A refused command writes no output file.
        EXPECT_FALSE(fs::exists(dir / "out.pdf")) << c.languages;
    }
}

TEST(CliTextLayer, MakesASearchableDocumentAndWarnsOfAPictureWithoutText)
{
    TTempDir dir;
    // ImageMagick draws two lines of text in a font installed on the test machine; blank.png is
    // plain white with no text.
    ASSERT_EQ(testsupport::RunCommand({"convert", "-size", "900x300", "xc:white", "-font",
                                       "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                       "-pointsize", "48", "-fill", "black", "-annotate", "+40+120",
                                       "Searchable scan", "-annotate", "+40+220",
                                       "from the command line", (dir / "text.png").string()})
                  .exitCode,
              0);
    ASSERT_EQ(testsupport::RunCommand(
                  {"convert", "-size", "200x100", "xc:white", (dir / "blank.png").string()})
                  .exitCode,
              0);
    // The blank picture only produces a warning; the run as a whole must still succeed.
    const TCommandResult result = Cli({"-q", "--ocr", "eng", "-o", (dir / "out.pdf").string(),
                                       (dir / "text.png").string(), (dir / "blank.png").string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("warning: no text layer for " + (dir / "blank.png").string()),
              std::string::npos)
        << result.output;
    const std::string text = testsupport::PdfText(dir / "out.pdf");
    // Both lines must come back in order, separated by a newline.
    EXPECT_NE(text.find("Searchable scan\nfrom the command line"), std::string::npos) << text;
}

} // namespace

namespace
{

// With JPEG files kept as they stand, the page holds the file's own bytes and the text layer is
// still read from the picture, turned as it is drawn.
TEST(CliTextLayer, KeptJpegFilesGetTheirTextLayerToo)
{
    TTempDir dir;
    const fs::path photo = dir / "letter.jpg";
    // The text lies on its side in the file, and the command turns the page by 90 degrees; the
    // phrase must still be found.
    ASSERT_EQ(testsupport::RunCommand({"convert", "-size", "900x300", "xc:white", "-font",
                                       "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                       "-pointsize", "48", "-fill", "black", "-annotate", "+40+150",
                                       "Kept and searchable", "-rotate", "90", "-quality", "90",
                                       photo.string()})
                  .exitCode,
              0);
    const TCommandResult result =
        Cli({"-q", "--keep-jpeg", "--ocr", "eng", "-o", (dir / "out.pdf").string(), "--rotate",
             "90", photo.string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::string text = testsupport::PdfText(dir / "out.pdf");
    EXPECT_NE(text.find("Kept and searchable"), std::string::npos) << text;
    // pdfimages -all writes each image in its stored form, so the first image is image-000.jpg.
    // Its bytes must equal the source file, which shows the turn was done without re-encoding the
    // picture.
    ASSERT_EQ(testsupport::RunCommand(
                  {"pdfimages", "-all", (dir / "out.pdf").string(), (dir / "image").string()})
                  .exitCode,
              0);
    EXPECT_EQ(testsupport::ReadFileBytes(dir / "image-000.jpg"), testsupport::ReadFileBytes(photo));
}

} // namespace
