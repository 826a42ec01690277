#pragma once

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testsupport
{

// A fresh folder under the system temporary folder, removed with everything in it at the end.
class TTempDir
{
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// Result of running an outside program (qpdf, pdftoppm, pdfinfo, velmora-cli, ...).
struct TCommandResult
{
    int exitCode = -1;
    std::string output; // standard output and standard error together
};

// Runs argv[0] with the given arguments (no shell), waits for it, captures its output.
TCommandResult RunCommand(const std::vector<std::string>& argv);

// Runs body in a child process whose files may grow to at most limitBytes (so that a write
// fails part way, as on a full disk; the limit binds root too) and returns body's result as the
// child's exit code; -1 when the child could not run or did not exit normally.
int RunWithFileSizeLimit(std::uint64_t limitBytes, const std::function<int()>& body);

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::string ReadFileText(const std::filesystem::path& path);
// The names of the entries of a folder (a stray temporary file shows up here).
std::set<std::string> FileNamesIn(const std::filesystem::path& folder);
void WriteFileText(const std::filesystem::path& path, const std::string& text);

// A rendered page as 8-bit RGB (pdftoppm output read back from a PPM file).
struct TRgbImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // r, g, b per pixel, rows top-down
    const std::uint8_t* At(int x, int y) const
    {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    }
};

// Reads a binary PPM (P6) or PGM (P5) file into RGB.
TRgbImage ReadPnm(const std::filesystem::path& path);

// Renders one page of a PDF with poppler's pdftoppm at the given resolution and returns it.
// Fails the current test (and returns an empty image) when pdftoppm fails.
TRgbImage RenderPdfPage(const std::filesystem::path& pdf, int page, int dpi);

// Runs qpdf --check on a file; true when qpdf finds no error (warnings are failures too).
::testing::AssertionResult QpdfCheck(const std::filesystem::path& pdf);

// Names the cases of a table test after their rows: the row's `name` with every character that
// GoogleTest refuses in a test name ('-', '.', ' ', ...) turned into '_'.
struct TCaseName
{
    template <typename TInfo> std::string operator()(const TInfo& testInfo) const
    {
        std::string name = testInfo.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    }
};

} // namespace testsupport
