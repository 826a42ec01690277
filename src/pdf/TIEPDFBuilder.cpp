/*
 * Builds a PDF document in memory and writes it in one pass. The constructor registers the
 * catalog, a shared resources dictionary and the information dictionary. AddPage registers a
 * content stream and a page dictionary for each page, and RegisterObject numbers each object by
 * its place in m_objects. The Op functions append content-operator text to a caller's string,
 * which AppendToPage adds to a page's stream; alpha levels become shared ExtGState entries. A
 * document can be saved once, which fills the information dictionary, builds the page tree and
 * writes the header, every object in registration order, the cross-reference table and the
 * trailer.
 */
#include "pdf/TIEPDFBuilder.h"

#include "pdf/EPdfError.h"
#include "pdf/PdfFormat.h"
#include "pdf/TFileSink.h"
#include "pdf/TGuid.h"
#include "pdf/TTextLayerFont.h"
#include "platform/TFileReplacement.h"
#include "platform/TTempFile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <numbers>
#include <optional>
#include <random>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace pdf
{

namespace
{

// The largest offset that fits the ten digits of a cross-reference entry.
constexpr std::uint64_t kMaxXrefOffset = 9999999999ull;

std::unique_ptr<TIEPDFDictionaryObject> MakeDictionary()
{
    return std::make_unique<TIEPDFDictionaryObject>();
}

void AppendTwoDigits(std::string& out, int value)
{
    // Only 0 to 9 get a leading zero: 7 gives "07", 12 stays "12".
    if (value < 10 && value >= 0)
        out += '0';
    AppendInteger(out, value);
}

// SOURCE_DATE_EPOCH, the usual way of asking for reproducible output: seconds since 1970 as a
// decimal number. Nothing when it is not set or not such a number.
std::optional<std::time_t> SourceDateEpoch()
{
    const char* text = std::getenv("SOURCE_DATE_EPOCH");
    if (!text || !*text)
        return std::nullopt;
    const std::string_view digits(text);
    long long seconds = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
    // Trailing characters such as "12a", an out-of-range number and a negative value all count as
    // unset.
    if (ec != std::errc() || end != digits.data() + digits.size() || seconds < 0)
        return std::nullopt;
    return static_cast<std::time_t>(seconds);
}

std::string CreationDateText(const std::optional<TPdfDateTime>& given)
{
    TPdfDateTime date;
    std::tm utc{};
    // The environment is read only when no date was given.
    const std::optional<std::time_t> epoch = given ? std::nullopt : SourceDateEpoch();
    if (given)
    {
        date = *given;
    }
    else if (epoch && gmtime_r(&*epoch, &utc))
    {
        // With a valid SOURCE_DATE_EPOCH the date is the UTC time of those seconds; otherwise the
        // current local time is used below.
        date = TPdfDateTime{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                            utc.tm_hour,        utc.tm_min,     utc.tm_sec};
    }
    else
    {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        date = TPdfDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                            local.tm_hour,        local.tm_min,     local.tm_sec};
    }
    // "D:" then year, month, day, hour, minute and second with no time-zone part; a year of 999 is
    // padded to "0999".
    std::string text = "D:";
    text += PadLeft(std::to_string(date.year), 4, '0');
    AppendTwoDigits(text, date.month);
    AppendTwoDigits(text, date.day);
    AppendTwoDigits(text, date.hour);
    AppendTwoDigits(text, date.minute);
    AppendTwoDigits(text, date.second);
    return text;
}

// Passes the document on to its sink and, when asked, digests what passes (128-bit FNV-1a),
// so that the file identifier can follow from the contents instead of chance.
class TDigestSink : public IByteSink
{
public:
    TDigestSink(IByteSink& sink, bool digest) : m_sink(sink), m_digest(digest) {}

    void Write(const void* data, std::size_t count) override
    {
        // Forwarded first, so a write that throws leaves the digest unchanged.
        m_sink.Write(data, count);
        if (!m_digest)
            return;
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        unsigned __int128 hash = m_hash;
        // FNV-1a: each byte is XORed in, then the whole 128-bit value is multiplied, wrapping
        // modulo 2^128.
        for (std::size_t i = 0; i < count; ++i)
            hash = (hash ^ bytes[i]) * kPrime;
        m_hash = hash;
    }
    std::uint64_t Position() const override { return m_sink.Position(); }
    using IByteSink::Write;

    bool Digesting() const { return m_digest; }
    // 32 lower-case hexadecimal digits of the digest so far.
    std::string Hex() const
    {
        static constexpr char kHex[] = "0123456789abcdef";
        std::string text(32, '0');
        unsigned __int128 hash = m_hash;
        // Filled from the last digit backward, low nibble first, so the text reads most
        // significant digit first.
        for (int i = 31; i >= 0; --i, hash >>= 4)
            text[static_cast<std::size_t>(i)] = kHex[static_cast<unsigned>(hash & 0xF)];
        return text;
    }

private:
    static constexpr unsigned __int128 kPrime =
        (static_cast<unsigned __int128>(0x0000000001000000ull) << 64) | 0x000000000000013Bull;
    static constexpr unsigned __int128 kOffset =
        (static_cast<unsigned __int128>(0x6C62272E07BB0142ull) << 64) | 0x62B821756295C58Dull;

    IByteSink& m_sink;
    bool m_digest;
    // Starts at the offset basis before any byte is seen.
    unsigned __int128 m_hash = kOffset;
};

// The document's file identifier: drawn from its bytes so far when they are being digested,
// otherwise a fresh random GUID.
std::string FileIdentifier(IByteSink& sink)
{
    // Only the TDigestSink that WriteDocument makes can digest, and only when SOURCE_DATE_EPOCH
    // was valid at that moment.
    if (const auto* digest = dynamic_cast<const TDigestSink*>(&sink); digest && digest->Digesting())
        return digest->Hex();
    return TGuid::Create().ToHex();
}

// Red, green and blue from a colour with red in the lowest byte. Colours that name a system
// colour (highest byte 0x80) have no meaning here and are drawn black.
void AppendColor(std::string& out, std::uint32_t color, std::string_view op)
{
    // Only the highest byte is tested; the other three bytes are dropped along with it.
    if ((color >> 24) == 0x80)
        color = 0;
    out += '\n';
    // Each byte is divided by 255: 0x0000FF gives "1.00 0.00 0.00", and a byte of 128 gives 0.50.
    AppendFixed(out, (color & 0xFF) / 255.0);
    out += ' ';
    AppendFixed(out, ((color >> 8) & 0xFF) / 255.0);
    out += ' ';
    AppendFixed(out, ((color >> 16) & 0xFF) / 255.0);
    out += ' ';
    out += op;
}

std::string FullPath(const std::filesystem::path& path)
{
    std::error_code ec;
    const auto full = std::filesystem::absolute(path, ec);
    // When absolute fails, the path is used as given; otherwise it is normalised, so "a/./b"
    // becomes "a/b".
    return ec ? path.string() : full.lexically_normal().string();
}

// The system's own words for a refusal, else our reason.
std::string SystemText(const platform::EFileError& error)
{
    // The errno text is used when the error carries a system number.
    return error.SystemError() != 0 ? std::strerror(error.SystemError()) : error.Reason();
}

int DuplicateOrThrow(const platform::TFileReplacement& staged, const std::string& fullName)
{
    try
    {
        // The sink gets its own descriptor and closes it, while staged keeps its own.
        return staged.DuplicateDescriptor();
    }
    catch (const platform::EFileError& error)
    {
        throw EPdfError("Unable to create the file " + fullName + ": " + SystemText(error));
    }
}

// The operands of a content operator, one space between each.
void AppendOperands(std::string& out, std::initializer_list<double> values)
{
    // An empty list writes nothing.
    bool first = true;
    for (const double value : values)
    {
        if (!first)
            out += ' ';
        AppendFixed(out, value);
        first = false;
    }
}

} // namespace

TIEPDFBuilder::TIEPDFBuilder()
{
    // Registered first, so the catalog is object 1, the resources 2 and the information dictionary
    // 3.
    m_catalog = MakeDictionary();
    m_catalog->Add("Type", MakeName("Catalog"));
    RegisterObject(*m_catalog);

    m_resources = MakeDictionary();
    auto procSet = std::make_unique<TIEPDFArrayObject>();
    procSet->Add(MakeName("PDF"));
    procSet->Add(MakeName("ImageB"));
    m_resources->Add("ProcSet", std::move(procSet));
    // XObject, Font and ExtGState start empty and live inside the resources object, where
    // ResourceDictionary finds them by key.
    m_resources->Add("XObject", MakeDictionary());
    m_resources->Add("Font", MakeDictionary());
    m_resources->Add("ExtGState", MakeDictionary());
    m_resources->SetShared(true);
    RegisterObject(*m_resources);

    m_info = MakeDictionary();
    RegisterObject(*m_info);
}

TIEPDFBuilder::~TIEPDFBuilder() = default;

// ---- objects and pages ----

std::int32_t TIEPDFBuilder::RegisterObject(TIEPDFObject& object)
{
    // m_objects holds plain pointers to objects that the builder's members own. The number is the
    // place counting from 1, so numbers never repeat and match the write order.
    m_objects.push_back(&object);
    object.SetObjectNumber(static_cast<std::int32_t>(m_objects.size()));
    return object.ObjectNumber();
}

std::size_t TIEPDFBuilder::AppendImageStream(std::unique_ptr<TIEPDFStreamObject> stream)
{
    // The returned index is the stream's place in m_imageStreams, which later calls use to find
    // it.
    if (!stream)
        throw std::invalid_argument("An image stream cannot be null.");
    m_imageStreams.push_back(std::move(stream));
    return m_imageStreams.size() - 1;
}

int TIEPDFBuilder::AddPage(std::int32_t width, std::int32_t height)
{
    CheckNotSaved();
    auto content = std::make_unique<TIEPDFStreamObject>();
    auto page = MakeDictionary();
    // Capacity is reserved before anything is numbered, so the three push_backs below cannot fail
    // once the objects are registered.
    m_pageContents.reserve(m_pageContents.size() + 1);
    m_pageDicts.reserve(m_pageDicts.size() + 1);
    m_pageSizes.reserve(m_pageSizes.size() + 1);

    // The content stream is numbered before its page: the first page gets content 4 and page 5,
    // the second gets 6 and 7.
    RegisterObject(*content);
    page->Add("Type", MakeName("Page"));
    page->Add("Resources", MakeRef(m_resources->ObjectNumber()));
    auto mediaBox = std::make_unique<TIEPDFArrayObject>();
    mediaBox->Add(MakeInteger(0));
    mediaBox->Add(MakeInteger(0));
    mediaBox->Add(MakeInteger(width));
    mediaBox->Add(MakeInteger(height));
    page->Add("MediaBox", std::move(mediaBox));
    page->Add("Contents", MakeRef(content->ObjectNumber()));
    RegisterObject(*page);

    m_pageContents.push_back(std::move(content));
    m_pageDicts.push_back(std::move(page));
    m_pageSizes.push_back(TPageSize{static_cast<double>(width), static_cast<double>(height)});
    // The new page becomes current, and FlipY uses its height.
    m_currentPage = static_cast<int>(m_pageDicts.size()) - 1;
    return m_currentPage;
}

TIEPDFStreamObject& TIEPDFBuilder::PageContent(int index)
{
    // Valid indices run from 0 to PageCount() - 1.
    if (index < 0 || index >= PageCount())
        throw std::out_of_range("Page index " + std::to_string(index) + " is outside the " +
                                std::to_string(PageCount()) + " pages of the document.");
    return *m_pageContents[static_cast<std::size_t>(index)];
}

void TIEPDFBuilder::AppendToPage(int index, std::string_view text)
{
    PageContent(index).AppendData(text);
}

void TIEPDFBuilder::CheckNotSaved() const
{
    if (m_saved)
        throw std::logic_error("The PDF document has already been saved.");
}

void TIEPDFBuilder::CheckHasPage() const
{
    if (m_pageSizes.empty())
        throw std::logic_error("Nothing can be drawn before the first page is added.");
}

double TIEPDFBuilder::FlipY(double y) const
{
    CheckHasPage();
    // Turns a distance from the top into PDF's bottom-up y: page height 792 and y 100 give 692.
    return m_pageSizes[static_cast<std::size_t>(m_currentPage)].height - y;
}

// ---- resources ----

TIEPDFDictionaryObject& TIEPDFBuilder::ResourceDictionary(std::string_view key)
{
    const int index = m_resources->IndexOf(key);
    // A missing key and a value that is not a dictionary both end in the same logic_error.
    auto* dictionary = index < 0 ? nullptr
                                 : dynamic_cast<TIEPDFDictionaryObject*>(
                                       &m_resources->ValueAt(static_cast<std::size_t>(index)));
    if (dictionary == nullptr)
        throw std::logic_error("The shared resources have no " + std::string(key) + " dictionary.");
    return *dictionary;
}

TIEPDFDictionaryObject& TIEPDFBuilder::XObjectResources()
{
    return ResourceDictionary("XObject");
}

TIEPDFDictionaryObject& TIEPDFBuilder::FontResources()
{
    return ResourceDictionary("Font");
}

TIEPDFDictionaryObject& TIEPDFBuilder::ExtGStateResources()
{
    return ResourceDictionary("ExtGState");
}

std::string TIEPDFBuilder::AlphaName(double alpha, bool fill)
{
    const double scaled = alpha * 255.0;
    int level = 0; // NaN and negative alphas fall here too
    // Levels run from 0 to 255; any alpha of 1 or more gives 255.
    if (scaled >= 255.0)
        level = 255;
    else if (scaled > 0.0)
        level = static_cast<int>(scaled);
    std::string name = fill ? "GSF" : "GSS";
    AppendInteger(name, level);
    auto& made = fill ? m_fillAlphaMade : m_strokeAlphaMade;
    // Each level's state is added once and keeps the first alpha that reached it. 0.5 scales to
    // 127.5, giving GSF127 with ca 0.5; a later 0.499 scales to 127.2 and reuses GSF127.
    if (!made[static_cast<std::size_t>(level)])
    {
        auto state = MakeDictionary();
        state->Add(fill ? "ca" : "CA", MakeReal(alpha));
        ExtGStateResources().Add(name, std::move(state));
        made[static_cast<std::size_t>(level)] = true;
    }
    return name;
}

std::string TIEPDFBuilder::FillAlphaName(double alpha)
{
    return AlphaName(alpha, true);
}

std::string TIEPDFBuilder::StrokeAlphaName(double alpha)
{
    return AlphaName(alpha, false);
}

// ---- content operators ----

void TIEPDFBuilder::OpSave(std::string& out)
{
    out += "\nq";
}

void TIEPDFBuilder::OpRestore(std::string& out)
{
    out += "\nQ";
}

void TIEPDFBuilder::OpTranslate(std::string& out, double tx, double ty)
{
    // Identity matrix with translation tx, ty.
    out += "\n1. 0. 0. 1. ";
    AppendOperands(out, {tx, ty});
    out += " cm";
}

void TIEPDFBuilder::OpScale(std::string& out, double sx, double sy)
{
    out += '\n';
    AppendFixed(out, sx);
    // Scale matrix: sx and sy on the diagonal, no translation.
    out += " 0. 0. ";
    AppendFixed(out, sy);
    out += " 0. 0. cm";
}

void TIEPDFBuilder::OpConcat(std::string& out, double a, double b, double c, double d)
{
    out += '\n';
    AppendOperands(out, {a, b, c, d});
    out += " 0. 0. cm";
}

void TIEPDFBuilder::OpRotate(std::string& out, double angle)
{
    // A zero angle writes nothing at all.
    if (angle == 0.0)
        return;
    // Degrees to radians, then the matrix c s -s c. For 90 degrees the cosine is about 6e-17 and
    // prints as 0.00, giving "0.00 1.00 -1.00 0.00 0 0 cm".
    const double radians = angle * std::numbers::pi / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    out += '\n';
    AppendOperands(out, {c, s, -s, c});
    out += " 0 0 cm";
}

void TIEPDFBuilder::OpFillAlpha(std::string& out, double alpha)
{
    // Asking for the name also makes sure the matching ExtGState entry exists.
    out += "\n/" + FillAlphaName(alpha) + " gs";
}

void TIEPDFBuilder::OpStrokeAlpha(std::string& out, double alpha)
{
    out += "\n/" + StrokeAlphaName(alpha) + " gs";
}

void TIEPDFBuilder::OpDrawXObject(std::string& out, std::string_view name)
{
    out += "\n/";
    out += name;
    out += " Do";
}

void TIEPDFBuilder::OpFillColor(std::string& out, std::uint32_t color)
{
    AppendColor(out, color, "rg");
}

void TIEPDFBuilder::OpStrokeColor(std::string& out, std::uint32_t color)
{
    AppendColor(out, color, "RG");
}

void TIEPDFBuilder::OpLineWidth(std::string& out, double width)
{
    out += '\n';
    AppendFixed(out, width);
    out += " w";
}

void TIEPDFBuilder::OpText(std::string& out, int fontNumber, double size, int renderMode,
                           std::string_view text)
{
    // BT resets the text matrix, so the text is placed by the current transformation alone; the
    // font resource is named "F" followed by fontNumber.
    out += "\nBT\n/F";
    AppendInteger(out, fontNumber);
    out += ' ';
    AppendFixed(out, size);
    out += " Tf\n";
    AppendInteger(out, renderMode);
    out += " Tr\n(";
    out += EscapeString(text);
    out += ") Tj\nET";
}

void TIEPDFBuilder::OpMoveTo(std::string& out, double x, double y)
{
    out += '\n';
    AppendOperands(out, {x, y});
    out += " m";
}

void TIEPDFBuilder::OpPolyline(std::string& out,
                               const std::vector<std::pair<double, double>>& points)
{
    // The first point gets m and the rest get l, all on one line; an empty vector writes nothing
    // and a single point only moves.
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        if (i == 0)
            out += '\n';
        AppendOperands(out, {points[i].first, points[i].second});
        out += i == 0 ? " m " : " l ";
    }
}

void TIEPDFBuilder::OpCurve(std::string& out, double x1, double y1, double x2, double y2, double x3,
                            double y3)
{
    out += '\n';
    // Each of the six operands is followed by a space, so the operator follows directly.
    for (const double value : {x1, y1, x2, y2, x3, y3})
    {
        AppendFixed(out, value);
        out += ' ';
    }
    out += 'c';
}

void TIEPDFBuilder::OpLineCap(std::string& out, int cap)
{
    out += '\n';
    AppendInteger(out, cap);
    out += " J";
}

void TIEPDFBuilder::OpStroke(std::string& out)
{
    out += "\nS";
}

void TIEPDFBuilder::OpClose(std::string& out)
{
    out += "\nh";
}

void TIEPDFBuilder::OpFillStroke(std::string& out)
{
    out += "\nB";
}

// ---- document information and saving ----

void TIEPDFBuilder::SetDocumentInfo(const TDocumentInfo& info)
{
    // Cleared so that only the fields of this call remain.
    m_info->Clear();
    const std::pair<const char*, const std::string*> texts[] = {
        {"Title", &info.title},       {"Author", &info.author},   {"Subject", &info.subject},
        {"Keywords", &info.keywords}, {"Creator", &info.creator}, {"Producer", &info.producer},
    };
    for (const auto& [key, text] : texts)
    {
        // Empty fields are left out, while CreationDate is always added.
        if (!text->empty())
            m_info->Add(key, MakeString(EncodeTextString(*text)));
    }
    m_info->Add("CreationDate", MakeString(CreationDateText(info.creationDate)));
}

void TIEPDFBuilder::SaveToStream(IByteSink& sink, const TDocumentInfo& info)
{
    CheckNotSaved();
    SetDocumentInfo(info);
    // Set before writing, so even a failed write blocks a second save.
    m_saved = true;
    // Finish runs before any object is written.
    if (m_textFont)
        m_textFont->Finish();
    WriteDocument(sink);
}

void TIEPDFBuilder::SaveToFile(const std::filesystem::path& fileName, const TDocumentInfo& info)
{
    CheckNotSaved();
    const std::string fullName = FullPath(fileName);
    // The document is staged beside the target and put in its place once complete: a failed
    // save leaves neither a partial PDF nor a damaged earlier one, and nothing else behind.
    std::optional<platform::TFileReplacement> staged;
    try
    {
        staged.emplace(fileName);
    }
    catch (const platform::EFileError& error)
    {
        throw EPdfError("Unable to create the file " + fullName + ": " + SystemText(error));
    }
    // The fullName is used for error messages only.
    TFileSink sink(DuplicateOrThrow(*staged, fullName), fullName);
    SaveToStream(sink, info);
    // Closed before Commit, so the bytes are flushed and synced before the staged file takes the
    // target's place; a failed close throws and Commit never runs.
    sink.Close();
    try
    {
        staged->Commit();
    }
    catch (const platform::EFileError& error)
    {
        throw EPdfError("Unable to write to the file " + fullName + ": " + SystemText(error));
    }
}

void TIEPDFBuilder::SpoolImageStream(std::size_t index)
{
    TIEPDFStreamObject& stream = ImageStream(index);
    if (stream.IsSpooled())
        return;
    // One temporary file is made on first need and shared by every stream spooled after it.
    if (!m_spool)
        m_spool = std::make_shared<platform::TTempFile>();
    stream.SpoolTo(m_spool);
}

void TIEPDFBuilder::WriteDocument(IByteSink& sink)
{
    // The Pages dictionary is registered here, last, so no earlier object number changes.
    BuildPagesTree();
    // With SOURCE_DATE_EPOCH set, the file identifier is drawn from the bytes written.
    TDigestSink digest(sink, SourceDateEpoch().has_value());
    // Header: the version line and a comment of four high bytes that marks the file as binary.
    digest.Write("%PDF-1.4\n%\xC8\xD2\xF0\xFE\n");
    // The body and trailer go through digest, so FileIdentifier can find it.
    WriteBody(digest);
    WriteXrefAndTrailer(digest);
}

void TIEPDFBuilder::BuildPagesTree()
{
    m_pages = MakeDictionary();
    RegisterObject(*m_pages);
    m_pages->Add("Type", MakeName("Pages"));
    auto kids = std::make_unique<TIEPDFArrayObject>();
    for (auto& page : m_pageDicts)
    {
        kids->Add(MakeRef(page->ObjectNumber()));
        // Every page points back to the single Pages dictionary.
        page->Add("Parent", MakeRef(m_pages->ObjectNumber()));
    }
    m_pages->Add("Kids", std::move(kids));
    m_pages->Add("Count", MakeInteger(PageCount()));
    m_catalog->Add("Pages", MakeRef(m_pages->ObjectNumber()));
}

void TIEPDFBuilder::WriteBody(IByteSink& sink)
{
    for (TIEPDFObject* object : m_objects)
    {
        // Taken before the "N 0 obj" line, which is where the cross-reference entry must point.
        const std::uint64_t position = sink.Position();
        std::string line;
        AppendInteger(line, object->ObjectNumber());
        line += " 0 obj\n";
        sink.Write(line);
        object->WriteTo(sink);
        sink.Write("\nendobj\n");
        object->SetOffset(position);
    }
}

void TIEPDFBuilder::WriteXrefAndTrailer(IByteSink& sink)
{
    const std::uint64_t xrefPosition = sink.Position();
    // One more than the object count, for the free entry 0.
    const std::int64_t size = static_cast<std::int64_t>(m_objects.size()) + 1;

    std::string text = "xref\n0 ";
    AppendInteger(text, size);
    // Every entry is 20 bytes: ten digits, a space, the five-digit generation, a space, the
    // letter, a space and a newline.
    text += "\n0000000000 65535 f \n";
    for (const TIEPDFObject* object : m_objects)
    {
        // An offset above 9999999999 cannot be written in ten digits.
        if (object->Offset() > kMaxXrefOffset)
            throw EPdfError("PDF object " + std::to_string(object->ObjectNumber()) +
                            " lies beyond the 10-digit offsets of the cross-reference table.");
        text += PadLeft(std::to_string(object->Offset()), 10, '0');
        text += " 00000 n \n";
    }

    // Taken before the table text is written, so a digest covers only the header and the body; the
    // same identifier fills both places of the ID array.
    const std::string id = "<" + FileIdentifier(sink) + ">";
    text += "trailer\n<< /Size ";
    AppendInteger(text, size);
    text += "\n/Root ";
    AppendInteger(text, m_catalog->ObjectNumber());
    text += " 0 R\n/Info ";
    AppendInteger(text, m_info->ObjectNumber());
    text += " 0 R\n/ID [" + id + " " + id + "]>>\nstartxref\n";
    // startxref gives the offset of the "xref" keyword.
    text += std::to_string(xrefPosition);
    text += "\n%%EOF\n";
    sink.Write(text);
}

} // namespace pdf
