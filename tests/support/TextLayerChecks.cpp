/*
 * Reads a PDF's text layer back through poppler's pdftotext, run as a child process by RunCommand,
 * and renders pages with MuPDF's mutool draw. PdfWords parses the -bbox output line by line: each
 * page tag moves a page counter on, and each word tag gives a word with its unescaped text and the
 * four box coordinates taken from its attributes. A failing tool is recorded as a GoogleTest
 * failure rather than thrown.
 */
#include "support/TextLayerChecks.h"

#include <cctype>
#include <cstdlib>

namespace testsupport
{

namespace
{

double Attribute(const std::string& line, const std::string& name)
{
    // Looks for name=" on the line and parses the number after it. A missing attribute gives 0,
    // and strtod also gives 0 when no number follows.
    const auto at = line.find(name + "=\"");
    if (at == std::string::npos)
        return 0;
    return std::strtod(line.c_str() + at + name.size() + 2, nullptr);
}

// pdftotext's XML escapes in a word.
std::string Unescaped(std::string text)
{
    // &amp; comes last so that text such as &amp;lt; ends up as &lt; and is not decoded a second
    // time.
    const std::pair<const char*, const char*> escapes[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : escapes)
    {
        // The next search starts at at + 1, just past the one-character replacement.
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
            text.replace(at, std::string(from).size(), to);
    }
    return text;
}

} // namespace

std::string PdfText(const std::filesystem::path& pdf)
{
    // '-' sends the text to standard output, so the captured output is the text itself. RunCommand
    // merges standard error into it, which is why -q is passed.
    const TCommandResult result = RunCommand({"pdftotext", "-q", pdf.string(), "-"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
}

std::vector<TPdfWord> PdfWords(const std::filesystem::path& pdf)
{
    const TCommandResult result = RunCommand({"pdftotext", "-q", "-bbox", pdf.string(), "-"});
    // A failed run is recorded as a test failure, but the output is still parsed.
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::vector<TPdfWord> words;
    int page = 0;
    std::size_t start = 0;
    while (start < result.output.size())
    {
        std::size_t end = result.output.find('\n', start);
        if (end == std::string::npos)
            end = result.output.size();
        const std::string line = result.output.substr(start, end - start);
        start = end + 1;
        // The page number counts the page tags seen so far, so the first page's words get 1.
        if (line.find("<page ") != std::string::npos)
            ++page;
        const auto open = line.find("<word ");
        if (open == std::string::npos)
            continue;
        // The word's text is whatever lies between the end of the opening tag and the closing tag.
        const auto textStart = line.find('>', open) + 1;
        const auto textEnd = line.find("</word>", textStart);
        TPdfWord word;
        word.page = page;
        word.text = Unescaped(line.substr(textStart, textEnd - textStart));
        word.xMin = Attribute(line, "xMin");
        word.yMin = Attribute(line, "yMin");
        word.xMax = Attribute(line, "xMax");
        word.yMax = Attribute(line, "yMax");
        words.push_back(word);
    }
    return words;
}

std::string WithoutSpaces(const std::string& text)
{
    std::string kept;
    // For example, "a b\n c" becomes "abc".
    for (const char c : text)
    {
        if (!std::isspace(static_cast<unsigned char>(c)))
            kept += c;
    }
    return kept;
}

TRgbImage RenderPdfPageWithMupdf(const std::filesystem::path& pdf, int page, int dpi)
{
    TTempDir dir;
    const auto file = dir / "page.pnm";
    const TCommandResult result =
        RunCommand({"mutool", "draw", "-q", "-c", "rgb", "-r", std::to_string(dpi), "-o",
                    file.string(), pdf.string(), std::to_string(page)});
    if (result.exitCode != 0)
    {
        ADD_FAILURE() << "mutool draw failed on " << pdf << ": " << result.output;
        return {};
    }
    return ReadPnm(file);
}

} // namespace testsupport
