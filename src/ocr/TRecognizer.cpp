#include "ocr/TRecognizer.h"

#include "ocr/TTextLanguages.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <omp.h>

#include <algorithm>

namespace ocr
{

namespace
{

// Tesseract hands out its texts as new[] arrays.
struct TDeleteText
{
    void operator()(char* text) const { delete[] text; }
};

// A word without any visible character is no word for the layer.
bool HasVisibleCharacter(const std::string& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) > 0x20; });
}

// Keeps Tesseract's OpenMP teams at the thread that asks for the recognition while it runs:
// the pictures are recognised on the conversion's own threads, and a team that waits for a busy
// processor spins (on a loaded machine one page took minutes instead of a second). The limit is
// the calling thread's own and is put back afterwards.
class TSingleThreadTeams
{
public:
    TSingleThreadTeams() : m_previous(omp_get_max_active_levels()) { omp_set_max_active_levels(0); }
    ~TSingleThreadTeams() { omp_set_max_active_levels(m_previous); }
    TSingleThreadTeams(const TSingleThreadTeams&) = delete;
    TSingleThreadTeams& operator=(const TSingleThreadTeams&) = delete;

private:
    int m_previous;
};

std::string Trimmed(std::string text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, last - first + 1);
}

} // namespace

TRecognizer::TRecognizer(const std::string& languages)
{
    const std::vector<std::string> parts = SplitLanguages(languages);
    if (parts.empty())
        throw ERecognitionError("No language was given for text recognition.");
    for (const std::string& language : parts)
    {
        if (!IsLanguageName(language))
            throw ERecognitionError("\"" + language + "\" is not a text recognition language.");
        if (!LanguageInstalled(language))
            throw ERecognitionError("The text recognition data for \"" + language +
                                    "\" is not installed (Debian package " +
                                    LanguagePackage(language) + ").");
    }
    m_api = std::make_unique<tesseract::TessBaseAPI>();
    const std::string folder = LanguageDataFolder().string();
    const std::string list = JoinLanguages(parts);
    // Tesseract's own messages would land on the standard error of the program.
    const std::vector<std::string> names = {"debug_file"};
    const std::vector<std::string> values = {"/dev/null"};
    if (m_api->Init(folder.c_str(), list.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0, &names,
                    &values, false) != 0)
        throw ERecognitionError("Text recognition could not load the languages " + list + ".");
    m_api->SetPageSegMode(tesseract::PSM_AUTO);
}

TRecognizer::~TRecognizer()
{
    if (m_api)
        m_api->End();
}

pdf::TTextLayer TRecognizer::Recognize(const TGreyImage& image, int dpi)
{
    pdf::TTextLayer layer;
    layer.width = image.width;
    layer.height = image.height;
    if (image.Empty())
        return layer;
    const TSingleThreadTeams singleThreadTeams;
    m_api->SetImage(image.pixels.data(), image.width, image.height, /*bytes_per_pixel=*/1,
                    /*bytes_per_line=*/image.width);
    m_api->SetSourceResolution(std::clamp(dpi, 70, 1200));
    if (m_api->Recognize(nullptr) != 0)
    {
        m_api->Clear();
        throw ERecognitionError("Text recognition failed on the picture.");
    }
    std::unique_ptr<tesseract::ResultIterator> it(m_api->GetIterator());
    if (it)
    {
        constexpr auto kWord = tesseract::RIL_WORD;
        constexpr auto kLine = tesseract::RIL_TEXTLINE;
        bool newLine = true;
        do
        {
            if (it->IsAtBeginningOf(kLine))
                newLine = true;
            if (it->Empty(kWord))
                continue;
            const std::unique_ptr<char[], TDeleteText> text(it->GetUTF8Text(kWord));
            pdf::TTextWord word;
            word.text = Trimmed(text ? text.get() : "");
            if (!HasVisibleCharacter(word.text) ||
                !it->BoundingBox(kWord, &word.box.left, &word.box.top, &word.box.right,
                                 &word.box.bottom))
                continue;
            word.confidence = it->Confidence(kWord);
            if (newLine || layer.lines.empty())
            {
                pdf::TTextLine line;
                if (!it->BoundingBox(kLine, &line.box.left, &line.box.top, &line.box.right,
                                     &line.box.bottom))
                    line.box = word.box;
                layer.lines.push_back(std::move(line));
                newLine = false;
            }
            layer.lines.back().words.push_back(std::move(word));
        } while (it->Next(kWord));
    }
    m_api->Clear();
    return layer;
}

} // namespace ocr
