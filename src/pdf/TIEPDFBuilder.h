#pragma once

// The document builder. Hooks for the image code (AddImage lives in its own source file):
//   RegisterObject(object)        gives an indirect object the next number and returns it
//   AppendImageStream(stream)     hands an image or soft-mask stream to the builder; returns
//                                 its position p in the image list (resource name "lm" p)
//   SpoolImageStream(p)           moves the finished data of image stream p to the builder's
//                                 one spool file (shared by all its images)
//   XObjectResources()            the XObject dictionary of the shared resources
//   CurrentPage(), AppendToPage() the page being drawn and adding content to it
//   FlipY(y)                      top-left page coordinates to PDF's bottom-left ones
//   OpSave, OpRestore, OpTranslate, OpRotate, OpScale, OpFillAlpha, OpDrawXObject
//                                 append content operators to a byte string
// Drawing needs a page: FlipY, AppendToPage and the text routines throw std::logic_error
// before the first AddPage.

#include "imaging/TEmbeddableJpeg.h"
#include "pdf/IByteSink.h"
#include "pdf/TCompression.h"
#include "pdf/TIEPDFObject.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace imaging
{
class TIEBitmap;
}

namespace pdf
{

struct TTextLayer;
struct TTextLayerFont;

// A local date and time as written into the document information ("D:YYYYMMDDHHMMSS").
struct TPdfDateTime
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The document information texts (UTF-8). Empty texts are left out; a creation date that is
// not given means the local time of the save.
struct TDocumentInfo
{
    std::string title;
    std::string author;
    std::string subject;
    std::string keywords;
    std::string creator;
    std::string producer;
    std::optional<TPdfDateTime> creationDate;
};

// A picture's image XObject encoded ahead of being added (EncodeImage may run on any thread):
// its stream and that of its soft mask, neither numbered yet.
struct TEncodedImage
{
    std::unique_ptr<TIEPDFStreamObject> softMask; // null without transparency
    std::unique_ptr<TIEPDFStreamObject> image;
    int bitmapWidth = 0;
    int bitmapHeight = 0;
    // How the stored picture is drawn into its box, by the photo orientation codes: 1 as it
    // stands, 2..8 mirrored or turned (bitmapWidth and bitmapHeight are then the drawn sides).
    int orientation = 1;
};

// A font as a caller describes it; AddTextWithFont picks the nearest standard font.
struct TFontDescription
{
    std::string family;
    bool bold = false;
    bool italic = false;
    std::uint32_t color = 0; // red in the lowest byte, then green, then blue
};

class TIEPDFBuilder
{
public:
    TIEPDFBuilder();
    ~TIEPDFBuilder();
    TIEPDFBuilder(const TIEPDFBuilder&) = delete;
    TIEPDFBuilder& operator=(const TIEPDFBuilder&) = delete;

    // ---- pages ----
    // Adds a page of width x height points and makes it current; returns its 0-based index.
    int AddPage(std::int32_t width, std::int32_t height);
    int PageCount() const { return static_cast<int>(m_pageDicts.size()); }
    // The page added last (0 before any page).
    int CurrentPage() const { return m_currentPage; }
    // Content stream of a page. Throws std::out_of_range for an index outside the pages.
    TIEPDFStreamObject& PageContent(int index);
    // Appends bytes to a page's content. Throws std::out_of_range for a bad index.
    void AppendToPage(int index, std::string_view text);

    // ---- pictures (defined with the image code) ----
    // Draws bitmap as an image XObject on the current page in the box of width x height
    // points whose top-left corner is (x, y) from the page's top-left corner.
    void AddImage(int width, int height, double x, double y, const imaging::TIEBitmap& bitmap,
                  double angle, double opacity, TCompression compression);
    // AddImage in two steps: the encoding, which touches no builder and so may run on another
    // thread, and the adding to the current page. The bytes written are those of AddImage.
    static TEncodedImage EncodeImage(const imaging::TIEBitmap& bitmap, TCompression compression);
    void AddEncodedImage(int width, int height, double x, double y, TEncodedImage encoded,
                         double angle, double opacity);
    // A JPEG file's own bytes as an image XObject (DCTDecode), unchanged, for a picture of
    // width x height samples as stored, drawn turned by orientation (a photo orientation
    // code, 1..8). The caller has made sure that a PDF reader decodes the bytes as they stand.
    static TEncodedImage EncodeJpegFile(std::vector<std::uint8_t> bytes, int width, int height,
                                        imaging::TJpegColours colours, int orientation);

    // ---- the invisible text layer over a picture (defined with the text layer's font) ----
    // Lays the words of layer, read from a picture, over the box of width x height points whose
    // top-left corner is (x, y) from the page's top-left corner, as invisible text (rendering
    // mode 3) in a font of our own without outlines: the page looks the same, but its words can
    // be searched, selected and copied. One text object per line; each word is stretched
    // (Tz) to its box. A layer without words draws nothing.
    void AddTextLayer(const TTextLayer& layer, double x, double y, double width, double height);

    // ---- text in the fourteen standard Type 1 fonts ----
    // Draws one line of text (bytes written as they stand, read as WinAnsiEncoding) with the
    // top of the text at (x, y) from the page's top-left corner. An unknown font name makes
    // no font resource and draws with F0. Colours have red in the lowest byte.
    void AddText(std::string_view text, std::string_view fontName, double x, double y, double size,
                 double angle, std::uint32_t fillColor, double fillOpacity,
                 std::uint32_t strokeColor, double strokeOpacity, std::uint8_t renderMode,
                 double lineWidth);
    // Picks a standard font from the family name and styles and draws with AddText.
    void AddTextWithFont(std::string_view text, const TFontDescription& font, double x, double y,
                         double size, double angle, double opacity);
    // The standard font that AddTextWithFont uses for a description.
    static std::string StandardFontFor(const TFontDescription& font);
    // The fourteen standard font names, in lookup order.
    static const std::array<const char*, 14>& StandardFontNames();
    // Base font names in use, in order of first use (position k is resource "F" k).
    const std::vector<std::string>& FontNames() const { return m_fontNames; }

    // ---- document information and saving ----
    // Fills the information dictionary (replacing what an earlier call put there): Title,
    // Author, Subject, Keywords, Creator, Producer when not empty, then CreationDate. Pure
    // ASCII texts are written as they stand; others as UTF-16BE with a byte-order mark.
    void SetDocumentInfo(const TDocumentInfo& info);
    // Writes the whole document to a sink that is at position 0. A builder is saved once;
    // a second save throws std::logic_error. Throws EPdfError when writing fails.
    void SaveToStream(IByteSink& sink, const TDocumentInfo& info);
    // Writes the document to a file as platform::TFileReplacement does: staged beside the
    // target (without a name where the file system allows it) and put in its place only when
    // complete, so a failed or killed save leaves no partial file; a symbolic link there is
    // written through, a folder, FIFO or device there is refused. Throws EPdfError naming the
    // full path and the system's reason when the file cannot be created or written.
    void SaveToFile(const std::filesystem::path& fileName, const TDocumentInfo& info);

    // ---- hooks for the image code ----
    // Appends an object to the object list and gives it the next number (returned). The
    // builder does not take ownership: the object must be owned by one of its lists.
    std::int32_t RegisterObject(TIEPDFObject& object);
    // Takes ownership of an image or soft-mask stream; returns its position in the list.
    std::size_t AppendImageStream(std::unique_ptr<TIEPDFStreamObject> stream);
    std::size_t ImageStreamCount() const { return m_imageStreams.size(); }
    TIEPDFStreamObject& ImageStream(std::size_t index) { return *m_imageStreams.at(index); }
    // Moves the data of image stream `index` to the builder's spool file, made at the first
    // call in the system temporary folder; one file holds every image of the document, so the
    // open files do not grow with the pictures. Throws platform::ETempFileError; the data then
    // stays in memory.
    void SpoolImageStream(std::size_t index);
    std::int32_t ObjectCount() const { return static_cast<std::int32_t>(m_objects.size()); }
    // Dictionaries inside the shared resources (object 2).
    TIEPDFDictionaryObject& Resources() { return *m_resources; }
    TIEPDFDictionaryObject& XObjectResources();
    TIEPDFDictionaryObject& FontResources();
    TIEPDFDictionaryObject& ExtGStateResources();
    TIEPDFDictionaryObject& Info() { return *m_info; }
    TIEPDFDictionaryObject& Catalog() { return *m_catalog; }

    // Height of the current page minus y. Throws std::logic_error before the first page.
    double FlipY(double y) const;

    // Graphics-state names for an alpha (n = alpha x 255, truncated, held in 0..255). The first
    // request for an n adds "GSF" n (ca) or "GSS" n (CA) to ExtGState with that alpha.
    std::string FillAlphaName(double alpha);
    std::string StrokeAlphaName(double alpha);

    // Content operators: each appends its text, starting with a line feed, to out.
    static void OpSave(std::string& out);
    static void OpRestore(std::string& out);
    static void OpTranslate(std::string& out, double tx, double ty);
    static void OpScale(std::string& out, double sx, double sy);
    // The matrix [a b c d 0 0].
    static void OpConcat(std::string& out, double a, double b, double c, double d);
    // Stretches the unit square, centred on the origin, to width x height with the picture
    // in it mirrored or turned as the photo orientation code (1..8) asks; 1 is OpScale.
    static void OpOrientedScale(std::string& out, double width, double height, int orientation);
    // Rotation by angle degrees counter-clockwise; nothing for an angle of exactly 0.
    static void OpRotate(std::string& out, double angle);
    void OpFillAlpha(std::string& out, double alpha);
    void OpStrokeAlpha(std::string& out, double alpha);
    static void OpDrawXObject(std::string& out, std::string_view name);
    static void OpFillColor(std::string& out, std::uint32_t color);
    static void OpStrokeColor(std::string& out, std::uint32_t color);
    static void OpLineWidth(std::string& out, double width);
    static void OpText(std::string& out, int fontNumber, double size, int renderMode,
                       std::string_view text);
    static void OpMoveTo(std::string& out, double x, double y);
    // "m" to the first point, then "l" to every further point.
    static void OpPolyline(std::string& out, const std::vector<std::pair<double, double>>& points);
    static void OpCurve(std::string& out, double x1, double y1, double x2, double y2, double x3,
                        double y3);
    static void OpLineCap(std::string& out, int cap);
    static void OpStroke(std::string& out);
    static void OpClose(std::string& out);
    static void OpFillStroke(std::string& out);

private:
    TTextLayerFont& TextLayerFont();
    void CheckNotSaved() const;
    void CheckHasPage() const;
    std::string AlphaName(double alpha, bool fill);
    TIEPDFDictionaryObject& ResourceDictionary(std::string_view key);
    int FontNumber(std::string_view fontName);
    void BuildPagesTree();
    void WriteDocument(IByteSink& sink);
    void WriteBody(IByteSink& sink);
    void WriteXrefAndTrailer(IByteSink& sink);

    std::vector<TIEPDFObject*> m_objects; // position i holds object number i + 1; not owned
    std::vector<std::unique_ptr<TIEPDFDictionaryObject>> m_pageDicts;
    std::vector<std::unique_ptr<TIEPDFStreamObject>> m_imageStreams;
    std::vector<std::unique_ptr<TIEPDFStreamObject>> m_pageContents;
    std::unique_ptr<TIEPDFDictionaryObject> m_resources;
    std::unique_ptr<TIEPDFDictionaryObject> m_catalog;
    std::vector<std::string> m_fontNames;
    std::unique_ptr<TIEPDFDictionaryObject> m_info;
    std::unique_ptr<TIEPDFDictionaryObject> m_pages; // page tree root, made at save
    std::unique_ptr<TTextLayerFont> m_textFont;      // made by the first text layer
    std::shared_ptr<platform::TTempFile> m_spool;    // image data until the save
    std::array<bool, 256> m_strokeAlphaMade{};
    std::array<bool, 256> m_fillAlphaMade{};
    struct TPageSize
    {
        double width;
        double height;
    };
    std::vector<TPageSize> m_pageSizes;
    int m_currentPage = 0;
    bool m_saved = false;
};

} // namespace pdf
