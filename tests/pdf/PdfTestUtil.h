#pragma once

// Helpers shared by the PDF writer tests: saving a builder into memory and finding objects
// through the document's own cross-reference table.

#include "pdf/TIEPDFBuilder.h"
#include "pdf/TMemorySink.h"

#include <cstdint>
#include <map>
#include <string>

#include <gtest/gtest.h>

namespace pdftest
{

// A fixed date, so that whole documents can be compared byte for byte.
inline pdf::TDocumentInfo FixedInfo()
{
    pdf::TDocumentInfo info;
    info.creationDate = pdf::TPdfDateTime{2024, 3, 9, 7, 5, 1};
    return info;
}

inline std::string SaveToString(pdf::TIEPDFBuilder& builder,
                                const pdf::TDocumentInfo& info = FixedInfo())
{
    pdf::TMemorySink sink;
    builder.SaveToStream(sink, info);
    return sink.Bytes();
}

// The 32 hexadecimal digits of the file identifier replaced by a fixed text.
inline std::string WithoutId(std::string pdf)
{
    const auto at = pdf.find("/ID [<");
    if (at != std::string::npos && at + 6 + 32 + 3 + 32 < pdf.size())
    {
        pdf.replace(at + 6, 32, "ID");
        pdf.replace(at + 6 + 2 + 3, 32, "ID");
    }
    return pdf;
}

// Object number -> offset, read from the xref table that startxref points at. Checks the table's
// shape with gtest expectations on the way.
inline std::map<int, std::uint64_t> ReadXref(const std::string& pdf)
{
    std::map<int, std::uint64_t> offsets;
    const auto startxref = pdf.rfind("startxref\n");
    if (startxref == std::string::npos)
    {
        ADD_FAILURE() << "no startxref";
        return offsets;
    }
    const std::uint64_t xref = std::stoull(pdf.substr(startxref + 10));
    if (pdf.compare(xref, 5, "xref\n") != 0)
    {
        ADD_FAILURE() << "startxref " << xref << " does not point at xref";
        return offsets;
    }
    std::size_t pos = xref + 5;
    const auto lineEnd = pdf.find('\n', pos);
    const std::string header = pdf.substr(pos, lineEnd - pos);
    EXPECT_EQ(header.rfind("0 ", 0), 0u) << header;
    const int count = std::stoi(header.substr(2));
    pos = lineEnd + 1;
    EXPECT_EQ(pdf.substr(pos, 20), "0000000000 65535 f \n");
    for (int number = 1; number < count; ++number)
    {
        const std::string entry = pdf.substr(pos + 20 * static_cast<std::size_t>(number), 20);
        EXPECT_EQ(entry.size(), 20u);
        EXPECT_EQ(entry.substr(10), " 00000 n \n") << "entry " << number;
        EXPECT_EQ(entry.find_first_not_of("0123456789"), 10u) << "entry " << number;
        offsets[number] = std::stoull(entry.substr(0, 10));
    }
    EXPECT_EQ(pdf.compare(pos + 20 * static_cast<std::size_t>(count), 8, "trailer\n"), 0);
    return offsets;
}

// The text of object n from its "n 0 obj" line to its "endobj" line, found through the xref.
inline std::string ObjectAt(const std::string& pdf, int number)
{
    const auto offsets = ReadXref(pdf);
    const auto it = offsets.find(number);
    if (it == offsets.end())
        return "<no object " + std::to_string(number) + ">";
    const auto end = pdf.find("\nendobj\n", it->second);
    if (end == std::string::npos)
        return "<unterminated object>";
    return pdf.substr(it->second, end + 8 - it->second);
}

} // namespace pdftest
