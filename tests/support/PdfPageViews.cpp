/*
 * Builds per-page views of a PDF by having qpdf rewrite it in its readable QDF form and then
 * scanning that text directly. ReadObjects indexes objects by number as dictionary text plus
 * stream bytes. InspectPdf finds each page through qpdf's page comments and reads its media box
 * and content stream. It maps XObject names to image objects and replays q, Q and cm so that each
 * Do records where its image lands. Tokens is the one tokenizer for both dictionaries and content
 * streams, and FindKey looks keys up by position in its output.
 */
#include "support/PdfPageViews.h"

#include "support/TestSupport.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>

namespace testsupport
{

namespace
{

struct TObject
{
    std::string dictionary;
    std::string stream;
};

// Splits PDF dictionary or content text into tokens: names, numbers, operators, brackets,
// dictionary delimiters and literal strings.
std::vector<std::string> Tokens(const std::string& text)
{
    std::vector<std::string> tokens;
    std::size_t i = 0;
    auto isDelimiter = [](char c)
    {
        return std::isspace(static_cast<unsigned char>(c)) || c == '[' || c == ']' || c == '<' ||
               c == '>' || c == '/' || c == '(' || c == ')';
    };
    while (i < text.size())
    {
        const char c = text[i];
        // Whitespace is skipped and a percent sign drops the rest of its line; << and >> become
        // two-character tokens before the single-character checks run.
        if (std::isspace(static_cast<unsigned char>(c)))
            ++i;
        else if (c == '%')
            while (i < text.size() && text[i] != '\n')
                ++i;
        else if (text.compare(i, 2, "<<") == 0 || text.compare(i, 2, ">>") == 0)
            tokens.push_back(text.substr(i, 2)), i += 2;
        else if (c == '[' || c == ']')
            tokens.emplace_back(1, c), ++i;
        else if (c == '(')
        {
            // A literal string becomes one token with its parentheses. A backslash skips the next
            // character and nested parentheses are counted, so (a(b)c) stays whole.
            std::size_t depth = 0, start = i;
            for (; i < text.size(); ++i)
            {
                if (text[i] == '\\')
                    ++i;
                else if (text[i] == '(')
                    ++depth;
                else if (text[i] == ')' && --depth == 0)
                    break;
            }
            tokens.push_back(text.substr(start, i + 1 - start));
            ++i;
        }
        else
        {
            // The first character is taken unconditionally, so a leading slash starts a name that
            // runs to the next delimiter; /Im0/Im1 gives two tokens.
            const std::size_t start = i++;
            while (i < text.size() && !isDelimiter(text[i]))
                ++i;
            tokens.push_back(text.substr(start, i - start));
        }
    }
    return tokens;
}

// The tokens after a key in a dictionary's text (first occurrence), or nothing.
std::optional<std::size_t> FindKey(const std::vector<std::string>& tokens, const std::string& key)
{
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i)
        if (tokens[i] == key)
            return i + 1;
    return std::nullopt;
}

std::map<int, TObject> ReadObjects(const std::string& text)
{
    std::map<int, TObject> objects;
    std::size_t at = 0;
    // Each ' 0 obj\n' match is a header whose number is the digit run before it, so only
    // generation-0 objects are indexed; a repeated number replaces the earlier entry.
    while ((at = text.find(" 0 obj\n", at)) != std::string::npos)
    {
        std::size_t numberStart = at;
        while (numberStart > 0 && std::isdigit(static_cast<unsigned char>(text[numberStart - 1])))
            --numberStart;
        const int number = std::atoi(text.c_str() + numberStart);
        const std::size_t bodyStart = at + 7;
        const std::size_t end = text.find("\nendobj", bodyStart);
        std::size_t streamStart = text.find("stream\n", bodyStart);
        TObject object;
        // A 'stream\n' preceded by 'end' is the tail of endstream, not the start of data, so it
        // does not make the object a stream.
        if (streamStart != std::string::npos && streamStart < end &&
            text.compare(streamStart - 3, 3, "end") != 0)
        {
            object.dictionary = text.substr(bodyStart, streamStart - bodyStart);
            const std::size_t dataStart = streamStart + 7;
            const std::size_t dataEnd = text.find("\nendstream", dataStart);
            object.stream = text.substr(dataStart, dataEnd - dataStart);
            at = text.find("\nendobj", dataEnd);
        }
        else
        {
            object.dictionary = text.substr(bodyStart, end - bodyStart);
            at = end;
        }
        objects[number] = std::move(object);
        if (at == std::string::npos)
            break;
    }
    return objects;
}

int RefAt(const std::vector<std::string>& tokens, std::size_t i)
{
    return i < tokens.size() ? std::atoi(tokens[i].c_str()) : 0;
}

struct TMatrix
{
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // this x m applied after: [m] x [this]
    TMatrix Then(const TMatrix& m) const
    {
        // Computes m × this, the cm rule in which points pass through m first and then the old
        // matrix. With this a translation by (10, 20) and m a scale by 2, the result is a = d = 2,
        // e = 10, f = 20.
        return {m.a * a + m.b * c, m.a * b + m.b * d,     m.c * a + m.d * c,
                m.c * b + m.d * d, m.e * a + m.f * c + e, m.e * b + m.f * d + f};
    }
};

} // namespace

std::vector<TPdfPageView> InspectPdf(const std::filesystem::path& pdf)
{
    std::vector<TPdfPageView> pages;
    const std::filesystem::path qdf = pdf.string() + ".qdf";
    // The readable copy is written beside the input. Exit status 0 or 3 (qpdf's status for
    // warnings) counts as success; any other status fails the test and yields no pages.
    const TCommandResult result =
        RunCommand({"qpdf", "--qdf", "--object-streams=disable", pdf.string(), qdf.string()});
    if (result.exitCode != 0 && result.exitCode != 3)
    {
        ADD_FAILURE() << "qpdf --qdf failed on " << pdf << ": " << result.output;
        return pages;
    }
    const std::string text = ReadFileText(qdf);
    std::filesystem::remove(qdf);
    const std::map<int, TObject> objects = ReadObjects(text);

    std::size_t at = 0;
    // Pages follow the order of the '%% Page' comments; the page object is the first ' 0 obj\n'
    // after each comment.
    while ((at = text.find("%% Page ", at)) != std::string::npos)
    {
        const std::size_t objAt = text.find(" 0 obj\n", at);
        std::size_t numberStart = objAt;
        while (std::isdigit(static_cast<unsigned char>(text[numberStart - 1])))
            --numberStart;
        at = objAt;
        const TObject& page = objects.at(std::atoi(text.c_str() + numberStart));
        const std::vector<std::string> tokens = Tokens(page.dictionary);
        TPdfPageView view;
        if (const auto box = FindKey(tokens, "/MediaBox"))
        {
            // After /MediaBox come '[', x0, y0, x1, y1, so [0 0 595 842] gives 595 x 842.
            view.width = std::atof(tokens[*box + 3].c_str()) - std::atof(tokens[*box + 1].c_str());
            view.height = std::atof(tokens[*box + 4].c_str()) - std::atof(tokens[*box + 2].c_str());
        }
        if (const auto contents = FindKey(tokens, "/Contents"))
            view.content = objects.at(RefAt(tokens, *contents)).stream;

        // Resource name -> image object.
        std::map<std::string, int> xobjects;
        if (const auto resources = FindKey(tokens, "/Resources"))
        {
            // Resources may be inline, in which case the page's own tokens are searched, or a
            // reference to another object; /XObject has the same two forms.
            std::vector<std::string> resourceTokens =
                tokens[*resources] == "<<"
                    ? tokens
                    : Tokens(objects.at(RefAt(tokens, *resources)).dictionary);
            if (auto xo = FindKey(resourceTokens, "/XObject"))
            {
                std::vector<std::string> xoTokens = resourceTokens;
                std::size_t i = *xo;
                if (resourceTokens[i] != "<<")
                {
                    xoTokens = Tokens(objects.at(RefAt(resourceTokens, i)).dictionary);
                    i = 0;
                }
                // Entries come in fours (name, number, generation, R) until >> or fewer than four
                // tokens remain: '<< /Im0 5 0 R >>' maps Im0, slash dropped, to object 5.
                for (++i; i + 3 < xoTokens.size() && xoTokens[i] != ">>"; i += 4)
                    xobjects[xoTokens[i].substr(1)] = RefAt(xoTokens, i + 1);
            }
        }

        std::vector<TMatrix> stack;
        TMatrix ctm;
        std::vector<std::string> operands;
        for (const std::string& token : Tokens(view.content))
        {
            if (token == "q")
                stack.push_back(ctm);
            else if (token == "Q" && !stack.empty())
                ctm = stack.back(), stack.pop_back();
            else if (token == "cm" && operands.size() >= 6)
            {
                const std::size_t n = operands.size();
                const TMatrix m{
                    std::atof(operands[n - 6].c_str()), std::atof(operands[n - 5].c_str()),
                    std::atof(operands[n - 4].c_str()), std::atof(operands[n - 3].c_str()),
                    std::atof(operands[n - 2].c_str()), std::atof(operands[n - 1].c_str())};
                ctm = ctm.Then(m);
            }
            else if (token == "Do" && !operands.empty())
            {
                // Do paints the unit square under the current matrix, so e and f give the
                // lower-left corner and a and d the size; skew terms are not read. With cm 200 0 0
                // 100 50 60 on an 842-point page: left 50, width 200, height 100, top 842 - 160 =
                // 682.
                TPdfImageUse use;
                use.name = operands.back().substr(1);
                use.left = ctm.e;
                use.width = ctm.a;
                use.height = ctm.d;
                use.top = view.height - (ctm.f + ctm.d);
                if (const auto found = xobjects.find(use.name); found != xobjects.end())
                {
                    // Pixel size, depth, colour space, first filter of an array and /SMask come
                    // from the XObject's own dictionary; an unmapped name keeps only its
                    // placement.
                    const std::vector<std::string> image =
                        Tokens(objects.at(found->second).dictionary);
                    if (const auto w = FindKey(image, "/Width"))
                        use.pixelWidth = std::atoi(image[*w].c_str());
                    if (const auto h = FindKey(image, "/Height"))
                        use.pixelHeight = std::atoi(image[*h].c_str());
                    if (const auto bpc = FindKey(image, "/BitsPerComponent"))
                        use.bitsPerComponent = std::atoi(image[*bpc].c_str());
                    if (const auto cs = FindKey(image, "/ColorSpace"))
                        use.colorSpace = image[*cs];
                    if (const auto filter = FindKey(image, "/Filter"))
                        use.filter = image[*filter] == "[" ? image[*filter + 1] : image[*filter];
                    use.hasSoftMask = FindKey(image, "/SMask").has_value();
                }
                view.images.push_back(use);
            }
            // Numbers, names and strings pile up as operands; any other token, including the
            // operator just handled, clears them, so each operator sees only what immediately
            // precedes it.
            const bool isOperand =
                !token.empty() &&
                (token[0] == '/' || token[0] == '(' || token[0] == '-' || token[0] == '.' ||
                 std::isdigit(static_cast<unsigned char>(token[0])));
            if (isOperand)
                operands.push_back(token);
            else
                operands.clear();
        }
        pages.push_back(std::move(view));
    }
    return pages;
}

} // namespace testsupport
