#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace settings
{

// A profile-style file that cannot be read, written or given a value: names the file.
class EIniError : public std::runtime_error
{
public:
    EIniError(std::filesystem::path file, const std::string& reason)
        : std::runtime_error((file.empty() ? std::string("settings text") : file.string()) + ": " +
                             reason),
          m_file(std::move(file))
    {
    }
    const std::filesystem::path& File() const { return m_file; }

private:
    std::filesystem::path m_file;
};

// One key of a section with the value that reading that key gives.
struct TIniEntry
{
    std::string key;
    std::string value;
};

/*
 * A profile-style INI document: "[Section]" lines and "Key=Value" lines.
 *
 * Reading: section and key names are matched without regard to (ASCII) case; blanks around
 * names and values are ignored; a value enclosed in a pair of single or double quotation marks
 * loses them; the first section of a name and, inside it, the first key of a name win; a value
 * is read up to 2047 characters. Lines beginning with ";" are comments.
 *
 * Writing one key replaces that key's line, or adds the key at the end of its section, or adds
 * the section at the end of the document; every other line keeps its bytes and line break.
 * Texts are UTF-8; files are decoded as UTF-8 when valid, else as GB18030. A file that is not
 * UTF-8 is saved in its own form: every line that was not changed keeps its bytes (so a value in
 * another encoding, such as a folder name in Latin-1, survives unchanged), a written value that
 * equals one read from the file gets that value's bytes, and other new text is GB18030.
 *
 * Every lookup costs the same whatever the document's size: the document is parsed once and
 * its sections and keys indexed, so reading all values of a large file stays linear in it.
 */
class TIniFile
{
public:
    static constexpr std::size_t kMaxValueChars = 2047;
    // The key names of one section are handed out as one block of this many bytes, each name
    // counted with one byte more (its terminator); names beyond the block are left out.
    static constexpr std::size_t kKeyBlockBytes = 16383;

    // Largest settings, language or index file read: real ones are a few hundred kilobytes.
    static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{4} << 20;

    TIniFile() = default;

    // Reads a file; a file that does not exist gives an empty document, and so does a file
    // larger than kMaxFileBytes (with a warning naming it on the error output), so its reader
    // goes on with the defaults. Throws EIniError when the file exists but cannot be read.
    static TIniFile Load(const std::filesystem::path& path);
    // The bytes of a whole file of at most kMaxFileBytes; nothing, after the warning, for a
    // larger one. Throws EIniError when the file is missing or cannot be read.
    static std::optional<std::string> ReadFileBytes(const std::filesystem::path& path);
    // A document from UTF-8 text (line breaks CR LF, CR or LF).
    static TIniFile FromText(std::string_view text);

    // The key's value, or `defaultValue` when the section or key is missing.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // Whole number: decimal, or hexadecimal after "0x"/"0X" in a value of more than two
    // characters; anything else gives the default.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    // Read as a whole number: 0 is false, any other number true, anything else the default.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    // Decimal number with "." as separator; anything that is not a finite number gives the
    // default.
    double ReadFloat(std::string_view section, std::string_view key, double defaultValue) const;

    bool SectionExists(std::string_view section) const;
    bool KeyExists(std::string_view section, std::string_view key) const;
    // Key names of the section in file order (repeated names repeated), within the key block.
    std::vector<std::string> ReadSectionKeys(std::string_view section) const;
    // Each key of ReadSectionKeys with the value that reading it by name gives.
    std::vector<TIniEntry> ReadSectionValues(std::string_view section) const;

    // Writes one key. Throws EIniError (and changes nothing) when a name is empty or a name or
    // the value holds a character that would change the file's structure (a line break, "]"
    // in a section name, "=" in a key name, a key name beginning with "[" or ";").
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void WriteFloat(std::string_view section, std::string_view key, double value);

    // The whole document as UTF-8 text.
    std::string Text() const;
    // The document as SaveToFile writes it: Text() for a document in UTF-8; for one read from a
    // file that is not, that file's bytes for every unchanged line and GB18030 for new text.
    std::string FileBytes() const;
    // Puts the document into the file at once: a temporary file beside it, flushed to disk and
    // renamed over the old one. The old file stays as it was when anything fails. Throws
    // EIniError.
    void SaveToFile(const std::filesystem::path& path) const;

    // The value rules on their own.
    static std::optional<int> ParseInteger(std::string_view text);
    static std::optional<double> ParseFloat(std::string_view text);
    // Shortest general form with up to 15 significant digits, "." as separator ("1", "1.5").
    static std::string FormatFloat(double value);

private:
    struct TLine
    {
        std::string text;
        std::string lineBreak; // "\r\n", "\n", "\r" or empty for a last line without one
        // The line's bytes in a file that is not UTF-8, while the line is unchanged.
        std::optional<std::string> stored;
    };

    // Index of the first header line of the section, or npos.
    std::size_t FindSection(std::string_view section) const;
    // One past the last line that belongs to the section whose header is at `header`.
    std::size_t SectionEnd(std::size_t header) const;
    // Index of the first line of the key inside the section, or npos.
    std::size_t FindKey(std::size_t header, std::string_view key) const;
    std::optional<std::string> RawValue(std::string_view section, std::string_view key) const;
    std::string NewLineBreak() const;
    void InsertLine(std::size_t at, std::string text);
    // Keeps the bytes of each line of a file that is not UTF-8 (decoded into this document).
    void KeepStoredBytes(std::string_view bytes);
    // A changed or new line in the form of a file that is not UTF-8.
    std::string EncodeLine(const std::string& text) const;
    // Parses every line once and indexes the sections and keys.
    void BuildIndex();
    // Adds line `at` to the index when it is the first of its section or key name.
    void IndexLine(std::size_t at);

    std::vector<TLine> m_lines;
    bool m_byteOrderMark = false;
    // Read from a file that is not UTF-8: saved in that file's form. The bytes of each value
    // read from it, by the text the value reads as.
    bool m_storedNotUtf8 = false;
    std::unordered_map<std::string, std::string> m_storedValues;
    // The index: header lines of every section in file order; the ordinal of the first
    // section of each (lower-cased) name; the line of the first key of each name inside
    // each section, by section ordinal and lower-cased key name.
    std::vector<std::size_t> m_headers;
    std::unordered_map<std::string, std::size_t> m_sectionOrdinals;
    std::unordered_map<std::string, std::size_t> m_keyLines;
};

} // namespace settings
