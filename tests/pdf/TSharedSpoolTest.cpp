// Image data of a whole document waits in one spool file: the streams that share it must each
// write back exactly their own bytes, and the builder's open files must not grow with the
// pictures.

#include "PdfTestUtil.h"

#include "imaging/TIEBitmap.h"
#include "pdf/TIEPDFBuilder.h"
#include "pdf/TMemorySink.h"
#include "platform/TTempFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace
{

using imaging::TIEBitmap;
using imaging::TPixelFormat;
using pdf::TIEPDFBuilder;
using pdf::TIEPDFStreamObject;

// Renders a stream object through a memory sink, so a spooled stream and an in-memory stream can
// be compared by their complete output.
std::string Written(TIEPDFStreamObject& stream)
{
    pdf::TMemorySink sink;
    stream.WriteTo(sink);
    return sink.Bytes();
}

// Counts this process's open descriptors through /proc/self/fd, which needs Linux; the iterator's
// own descriptor is counted in every call alike, so differences between calls stay exact.
std::size_t OpenDescriptors()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

TIEBitmap Noise(int width, int height, TPixelFormat format, unsigned seed)
{
    TIEBitmap bitmap(width, height, format);
    std::mt19937 random(seed);
    // The row end is read again on each step; every byte up to RowBytes of each row gets a value
    // from the seeded generator.
    for (int y = 0; y < height; ++y)
        for (auto* p = bitmap.ScanLine(y); p != bitmap.ScanLine(y) + bitmap.RowBytes(); ++p)
            *p = static_cast<std::uint8_t>(random());
    return bitmap;
}

// The data between "stream\n" and "\nendstream" of an object.
std::string StreamData(const std::string& object)
{
    // 8 is the length of "\nstream\n"; a missing marker or markers that overlap give a fixed text,
    // so the comparison fails with a readable value.
    const auto begin = object.find("\nstream\n");
    const auto end = object.rfind("\nendstream");
    if (begin == std::string::npos || end == std::string::npos || end < begin + 8)
        return "<no stream>";
    return object.substr(begin + 8, end - begin - 8);
}

TEST(TSharedSpool, InterleavedStreamsEachWriteTheirOwnBytes)
{
    const auto spool = std::make_shared<platform::TTempFile>();
    TIEPDFStreamObject first("first-", 6);
    TIEPDFStreamObject second("second-", 7);
    TIEPDFStreamObject empty;
    // All three streams share one temporary file.
    first.SpoolTo(spool);
    second.SpoolTo(spool);
    empty.SpoolTo(spool);
    // Appends after spooling alternate between the streams, so each one's bytes lie in
    // several runs of the shared file.
    first.AppendData("a1");
    second.AppendData("b1");
    first.AppendData("a2");
    first.AppendData("a3");
    second.AppendData("b2");

    TIEPDFStreamObject firstInMemory("first-a1a2a3", 12);
    TIEPDFStreamObject secondInMemory("second-b1b2", 11);
    TIEPDFStreamObject emptyInMemory;
    EXPECT_EQ(Written(first), Written(firstInMemory));
    EXPECT_EQ(Written(second), Written(secondInMemory));
    EXPECT_EQ(Written(empty), Written(emptyInMemory));
    // Written again, the same bytes.
    EXPECT_EQ(Written(first), Written(firstInMemory));
    // Twelve bytes are the six initial bytes plus three appends of two, so the bytes a stream held
    // before SpoolTo count in its spooled length.
    EXPECT_EQ(first.SpoolLength(), 12u);
}

TEST(TSharedSpool, ManyImagesShareOneOpenFileAndKeepTheirBytes)
{
    struct TPicture
    {
        TPixelFormat format;
        bool alpha;
        pdf::TCompression compression;
    };
    const TPicture kinds[] = {
        {TPixelFormat::Rgb24, false, pdf::TCompression::Jpeg},
        {TPixelFormat::Rgb24, true, pdf::TCompression::Lzw}, // with a soft mask
        {TPixelFormat::Bit1, false, pdf::TCompression::G4},
        {TPixelFormat::Rgb24, false, pdf::TCompression::None},
    };
    TIEPDFBuilder builder;
    builder.AddPage(595, 842);
    std::vector<std::string> expected; // the encoder's own bytes, in image-list order
    const std::size_t before = OpenDescriptors();
    for (unsigned i = 0; i < 60; ++i)
    {
        // Kinds cycle every four pictures, so 15 of the 60 carry a soft mask and the builder holds
        // 75 image streams.
        const TPicture& kind = kinds[i % std::size(kinds)];
        // Widths cycle from 9 to 13 pixels and each picture gets its own seed i + 1.
        TIEBitmap bitmap = Noise(9 + static_cast<int>(i % 5), 7, kind.format, i + 1);
        if (kind.alpha)
        {
            bitmap.AddAlphaChannel();
            for (int y = 0; y < bitmap.Height(); ++y)
                for (int x = 0; x < bitmap.Width(); ++x)
                    bitmap.AlphaScanLine(y)[x] = static_cast<std::uint8_t>(x * 20 + y);
        }
        const pdf::TEncodedImage encoded = TIEPDFBuilder::EncodeImage(bitmap, kind.compression);
        // The soft mask is listed before its image, the order in which ImageStream indexes are
        // checked below.
        if (encoded.softMask)
            expected.emplace_back(encoded.softMask->Data().begin(), encoded.softMask->Data().end());
        expected.emplace_back(encoded.image->Data().begin(), encoded.image->Data().end());
        builder.AddImage(20, 20, 10.0 * (i % 40), 12.0 * (i / 40), bitmap, 0, 1, kind.compression);
    }
    // Sixty pictures add exactly one descriptor, the shared spool file, not one per stream.
    EXPECT_EQ(OpenDescriptors(), before + 1);
    ASSERT_EQ(builder.ImageStreamCount(), expected.size());

    const std::string pdf = pdftest::SaveToString(builder);
    for (std::size_t p = 0; p < expected.size(); ++p)
    {
        SCOPED_TRACE("image stream " + std::to_string(p));
        // After saving, each image stream still reports being spooled, and the bytes between its
        // stream markers in the file must equal what EncodeImage produced for it.
        EXPECT_TRUE(builder.ImageStream(p).IsSpooled());
        EXPECT_EQ(StreamData(pdftest::ObjectAt(pdf, builder.ImageStream(p).ObjectNumber())),
                  expected[p]);
    }
}

} // namespace
