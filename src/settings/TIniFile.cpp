/*
 * Keeps a settings or language file as an in-memory list of lines, each with its own line break,
 * so saving reproduces the file except where values were written. Load reads the bytes (refusing
 * oversized files), decodes them and lets FromText split lines and build the index. The index maps
 * each lowercase section name to a header ordinal and each ordinal plus lowercase key to its line.
 * Reads go through RawValue; WriteString edits a line in place or inserts one, and InsertLine
 * keeps the index in step. For a file that is not UTF-8, KeepStoredBytes keeps each line's
 * original bytes and FileBytes re-encodes only changed lines to GB18030. With duplicate sections
 * or keys, the first one in the file wins.
 */
#include "settings/TIniFile.h"

#include "platform/TAscii.h"
#include "platform/TAtomicFile.h"
#include "settings/TTextCodec.h"
#include "settings/TTextEncode.h"
#include "settings/TTextTools.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>

namespace settings
{

namespace
{

// The UTF-8 byte order mark.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// What one line of the document is.
struct TParsedLine
{
    enum class TKind
    {
        Other, // blank, comment or a line without "="
        Section,
        Key,
    };
    TKind kind = TKind::Other;
    std::string_view name;  // trimmed section or key name
    std::string_view value; // trimmed value of a key line
};

// Lines are trimmed first, so a ';' after leading blanks still makes a comment. A line starting
// with '[' is never a key, even when it has no ']' and contains "="; "=x" with an empty name is
// Other.
TParsedLine ParseLine(std::string_view line)
{
    TParsedLine parsed;
    const std::string_view trimmed = TTextTools::Trim(line);
    if (trimmed.empty() || trimmed.front() == ';')
        return parsed;
    if (trimmed.front() == '[')
    {
        // The last ']' closes the name, so "[a]b]" names the section "a]b".
        const auto close = trimmed.rfind(']');
        if (close != std::string_view::npos)
        {
            parsed.kind = TParsedLine::TKind::Section;
            parsed.name = TTextTools::Trim(trimmed.substr(1, close - 1));
        }
        return parsed;
    }
    const auto equals = trimmed.find('=');
    if (equals == std::string_view::npos)
        return parsed;
    parsed.name = TTextTools::Trim(trimmed.substr(0, equals));
    if (parsed.name.empty())
        return parsed;
    parsed.kind = TParsedLine::TKind::Key;
    parsed.value = TTextTools::Trim(trimmed.substr(equals + 1));
    return parsed;
}

// A value as reading gives it: enclosing quotes removed, then cut to the value limit.
std::string ReadableValue(std::string_view value)
{
    // Quotes are removed only when both ends hold the same quote character, so "'a\"" stays as it
    // is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(TTextCodec::FirstCharacters(value, TIniFile::kMaxValueChars));
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// The index key of a key name inside the section with the given ordinal.
std::string KeyIndexName(std::size_t ordinal, std::string_view key)
{
    // E.g. ordinal 2 and "Width" give "2\nwidth"; the ordinal keeps equal key names of different
    // sections apart.
    std::string name = std::to_string(ordinal);
    name += '\n'; // never part of a name
    name += platform::LowerAscii(key);
    return name;
}

} // namespace

TIniFile TIniFile::Load(const std::filesystem::path& path)
{
    std::error_code ec;
    // A missing file is an empty document, not an error; only a failure to check throws.
    if (!std::filesystem::exists(path, ec))
    {
        if (ec)
            throw EIniError(path, "cannot be examined: " + ec.message());
        return TIniFile();
    }
    // Null only for an oversized file, which also yields an empty document.
    const std::optional<std::string> read = ReadFileBytes(path);
    if (!read)
        return TIniFile();
    const std::string& bytes = *read;
    // The mark is remembered only for valid UTF-8, since only then is Text() the form that is
    // written back.
    const bool byteOrderMark = bytes.starts_with(kByteOrderMark) && TTextCodec::IsValidUtf8(bytes);
    TIniFile file = FromText(TTextCodec::DecodeFileText(bytes));
    file.m_byteOrderMark = byteOrderMark;
    if (!TTextCodec::IsValidUtf8(bytes))
        file.KeepStoredBytes(bytes);
    return file;
}

void TIniFile::KeepStoredBytes(std::string_view bytes)
{
    // Line breaks are single bytes that no GB18030 character holds, so the file's lines are
    // the document's lines.
    std::vector<std::string_view> stored;
    // Splits at the same breaks as FromText, with "\r\n" counting as one break.
    std::size_t start = 0;
    while (start < bytes.size())
    {
        const auto end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
        {
            stored.push_back(bytes.substr(start));
            break;
        }
        stored.push_back(bytes.substr(start, end - start));
        start = end +
                ((bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1);
    }
    // If the line counts differ, nothing is kept, m_storedNotUtf8 stays false, and FileBytes
    // writes Text() instead.
    if (stored.size() != m_lines.size())
        return;
    m_storedNotUtf8 = true;
    for (std::size_t i = 0; i < m_lines.size(); ++i)
    {
        m_lines[i].stored = std::string(stored[i]);
        // "=", blanks and quotation marks are single bytes in GB18030 too.
        const TParsedLine text = ParseLine(m_lines[i].text);
        const TParsedLine raw = ParseLine(stored[i]);
        // Only lines that are keys both as decoded text and as raw bytes give a stored value.
        if (text.kind != TParsedLine::TKind::Key || raw.kind != TParsedLine::TKind::Key)
            continue;
        std::string_view rawValue = raw.value;
        if (rawValue.size() >= 2 && (rawValue.front() == '"' || rawValue.front() == '\'') &&
            rawValue.back() == rawValue.front())
            rawValue = rawValue.substr(1, rawValue.size() - 2);
        std::string value = ReadableValue(text.value);
        // Maps a decoded value to its raw bytes without quotes. A value cut at the limit would not
        // match its full bytes, so only shorter ones are mapped; for equal decoded values, the
        // first wins.
        if (TTextCodec::CharacterCount(value) < kMaxValueChars)
            m_storedValues.try_emplace(std::move(value), rawValue);
    }
}

std::string TIniFile::EncodeLine(const std::string& text) const
{
    // The lookup uses everything after the first '=' untrimmed, which matches the "key=value"
    // lines that WriteString builds.
    const TParsedLine parsed = ParseLine(text);
    const std::size_t equals = text.find('=');
    if (parsed.kind == TParsedLine::TKind::Key && equals != std::string::npos)
    {
        // A value the file held is written with the bytes it had there.
        const auto found = m_storedValues.find(text.substr(equals + 1));
        if (found != m_storedValues.end())
            return TTextEncode::Utf8ToGb18030(std::string_view(text).substr(0, equals + 1)) +
                   found->second;
    }
    // Non-key lines and values the file never held are encoded from UTF-8 as a whole.
    return TTextEncode::Utf8ToGb18030(text);
}

std::optional<std::string> TIniFile::ReadFileBytes(const std::filesystem::path& path)
{
    std::error_code ec;
    // Directories and other non-regular paths throw rather than reading as empty.
    if (!std::filesystem::is_regular_file(path, ec))
        throw EIniError(path, ec ? "cannot be examined: " + ec.message() : "is not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw EIniError(path, "cannot be opened for reading");
    // At most one byte beyond the limit is read, so a file that grows meanwhile is refused
    // as well.
    std::string bytes(static_cast<std::size_t>(kMaxFileBytes) + 1, '\0');
    // Reads up to limit plus one byte; only bad() counts as failure, because reaching end of file
    // sets failbit.
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad())
        throw EIniError(path, "cannot be read");
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // kMaxFileBytes >> 20 prints the limit in MiB.
    if (bytes.size() > kMaxFileBytes)
    {
        std::cerr << "Warning: " << path.string() << " is larger than " << (kMaxFileBytes >> 20)
                  << " MiB, which no settings or language file is; "
                  << "it is not read and the defaults are used.\n";
        return std::nullopt;
    }
    return bytes;
}

TIniFile TIniFile::FromText(std::string_view text)
{
    TIniFile file;
    // At most one line per line-break character, plus a last one without a break.
    file.m_lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') +
                                                  std::count(text.begin(), text.end(), '\r')) +
                         1);
    std::size_t start = 0;
    while (start < text.size())
    {
        const auto end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
        {
            // The last line without a break gets an empty break; text that ends in a break yields
            // no extra empty line.
            file.m_lines.push_back({std::string(text.substr(start)), ""});
            break;
        }
        const std::size_t breakLength =
            (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
        file.m_lines.push_back({std::string(text.substr(start, end - start)),
                                std::string(text.substr(end, breakLength))});
        start = end + breakLength;
    }
    file.BuildIndex();
    return file;
}

void TIniFile::BuildIndex()
{
    // Rebuilds all three indexes from scratch; the reserve assumes at most one key per line.
    m_headers.clear();
    m_sectionOrdinals.clear();
    m_keyLines.clear();
    m_keyLines.reserve(m_lines.size());
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        IndexLine(i);
}

void TIniFile::IndexLine(std::size_t at)
{
    const TParsedLine parsed = ParseLine(m_lines[at].text);
    if (parsed.kind == TParsedLine::TKind::Section)
    {
        // Headers are indexed in file order: a new one only ever comes after every other.
        m_sectionOrdinals.try_emplace(platform::LowerAscii(parsed.name), m_headers.size());
        m_headers.push_back(at);
    }
    else if (parsed.kind == TParsedLine::TKind::Key && !m_headers.empty())
    {
        // The section the line belongs to: the last header before it.
        const auto next = std::upper_bound(m_headers.begin(), m_headers.end(), at);
        const auto ordinal = static_cast<std::size_t>(next - m_headers.begin()) - 1;
        if (next != m_headers.begin())
            m_keyLines.try_emplace(KeyIndexName(ordinal, parsed.name), at);
    }
}

std::size_t TIniFile::FindSection(std::string_view section) const
{
    // Returns the header's line index, not its ordinal.
    const auto found = m_sectionOrdinals.find(platform::LowerAscii(TTextTools::Trim(section)));
    return found == m_sectionOrdinals.end() ? std::string::npos : m_headers[found->second];
}

std::size_t TIniFile::SectionEnd(std::size_t header) const
{
    const auto next = std::upper_bound(m_headers.begin(), m_headers.end(), header);
    return next == m_headers.end() ? m_lines.size() : *next;
}

std::size_t TIniFile::FindKey(std::size_t header, std::string_view key) const
{
    // The binary search recovers the ordinal, and rejects a line that is not a header, because
    // m_headers stays sorted.
    const auto at = std::lower_bound(m_headers.begin(), m_headers.end(), header);
    if (at == m_headers.end() || *at != header)
        return std::string::npos;
    const auto ordinal = static_cast<std::size_t>(at - m_headers.begin());
    const auto found = m_keyLines.find(KeyIndexName(ordinal, TTextTools::Trim(key)));
    return found == m_keyLines.end() ? std::string::npos : found->second;
}

std::optional<std::string> TIniFile::RawValue(std::string_view section, std::string_view key) const
{
    const std::size_t header = FindSection(section);
    if (header == std::string::npos)
        return std::nullopt;
    const std::size_t line = FindKey(header, key);
    if (line == std::string::npos)
        return std::nullopt;
    // Reparses the line on each read and gives the quote-stripped value cut to the limit.
    return ReadableValue(ParseLine(m_lines[line].text).value);
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const
{
    if (auto value = RawValue(section, key))
        return std::move(*value);
    return std::string(defaultValue);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const
{
    const auto value = RawValue(section, key);
    if (!value)
        return defaultValue;
    // Text that is not a whole integer, e.g. "12px", gives the default.
    return ParseInteger(*value).value_or(defaultValue);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    // Any nonzero integer is true; a word such as "true" is not an integer, so the default
    // applies.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key,
                           double defaultValue) const
{
    const auto value = RawValue(section, key);
    if (!value)
        return defaultValue;
    return ParseFloat(*value).value_or(defaultValue);
}

bool TIniFile::SectionExists(std::string_view section) const
{
    return FindSection(section) != std::string::npos;
}

bool TIniFile::KeyExists(std::string_view section, std::string_view key) const
{
    return RawValue(section, key).has_value();
}

std::vector<std::string> TIniFile::ReadSectionKeys(std::string_view section) const
{
    std::vector<std::string> keys;
    const std::size_t header = FindSection(section);
    if (header == std::string::npos)
        return keys;
    const std::size_t end = SectionEnd(header);
    std::size_t used = 0;
    for (std::size_t i = header + 1; i < end; ++i)
    {
        const TParsedLine parsed = ParseLine(m_lines[i].text);
        if (parsed.kind != TParsedLine::TKind::Key)
            continue;
        // Each name counts its length plus one byte; once the total passes kKeyBlockBytes, later
        // keys are dropped. Duplicates are listed as often as they occur.
        used += parsed.name.size() + 1;
        if (used > kKeyBlockBytes)
            break;
        keys.emplace_back(parsed.name);
    }
    return keys;
}

std::vector<TIniEntry> TIniFile::ReadSectionValues(std::string_view section) const
{
    std::vector<TIniEntry> entries;
    for (auto& key : ReadSectionKeys(section))
    {
        // A key that occurs twice gets the first occurrence's value both times, since FindKey
        // keeps the first line.
        std::string value = ReadString(section, key, "");
        entries.push_back({std::move(key), std::move(value)});
    }
    return entries;
}

std::string TIniFile::NewLineBreak() const
{
    // New lines copy the first break the file has; an empty or single unbroken line gets "\n".
    for (const auto& line : m_lines)
        if (!line.lineBreak.empty())
            return line.lineBreak;
    return "\n";
}

void TIniFile::InsertLine(std::size_t at, std::string text)
{
    const std::string lineBreak = NewLineBreak();
    // If the line before was the last line and had no break, it gets one so the new line starts on
    // its own line.
    if (at > 0 && m_lines[at - 1].lineBreak.empty())
        m_lines[at - 1].lineBreak = lineBreak;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at),
                   TLine{std::move(text), lineBreak});
    // Every indexed line from `at` on moves down by one; then the new line is indexed.
    for (std::size_t& header : m_headers)
        if (header >= at)
            ++header;
    for (auto& entry : m_keyLines)
        if (entry.second >= at)
            ++entry.second;
    IndexLine(at);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string_view sectionName = TTextTools::Trim(section);
    const std::string_view keyName = TTextTools::Trim(key);
    // Names are stored trimmed, so the checks below see the form that will be written.
    if (sectionName.empty() || keyName.empty())
        throw EIniError({}, "a section or key name is empty");
    if (HasLineBreak(sectionName) || sectionName.find(']') != std::string_view::npos)
        throw EIniError({},
                        "the section name \"" + std::string(sectionName) + "\" cannot be stored");
    // A key starting with '[' would read back as a header, one starting with ';' as a comment, and
    // one with '=' would split at the wrong place.
    if (HasLineBreak(keyName) || keyName.find('=') != std::string_view::npos ||
        keyName.front() == '[' || keyName.front() == ';')
        throw EIniError({}, "the key name \"" + std::string(keyName) + "\" cannot be stored");
    if (HasLineBreak(value))
        throw EIniError({}, "the value of key \"" + std::string(keyName) +
                                "\" holds a line break and cannot be stored");

    // Written as "key=value" with no blanks around '='.
    std::string line = std::string(keyName) + "=" + std::string(value);
    const std::size_t header = FindSection(sectionName);
    if (header == std::string::npos)
    {
        // A new section goes at the end, followed by its one key.
        InsertLine(m_lines.size(), "[" + std::string(sectionName) + "]");
        InsertLine(m_lines.size(), std::move(line));
        return;
    }
    const std::size_t existing = FindKey(header, keyName);
    if (existing != std::string::npos)
    {
        // A line of a file that is not UTF-8 keeps its bytes while its value stays the same.
        if (m_lines[existing].stored &&
            ReadableValue(ParseLine(m_lines[existing].text).value) == value)
            return;
        // The index still points at this line; the key's spelling becomes the one just given.
        // Dropping the stored bytes makes EncodeLine encode the new text.
        m_lines[existing].text = std::move(line);
        m_lines[existing].stored.reset();
        return;
    }
    // After the last non-blank line of the section, so blank lines between sections stay.
    std::size_t at = header + 1;
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (!TTextTools::Trim(m_lines[i].text).empty())
            at = i + 1;
    InsertLine(at, std::move(line));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteFloat(std::string_view section, std::string_view key, double value)
{
    WriteString(section, key, FormatFloat(value));
}

std::string TIniFile::Text() const
{
    std::string text;
    // The mark is written only for files that were valid UTF-8 with one, or never set.
    if (m_byteOrderMark)
        text += kByteOrderMark;
    for (const auto& line : m_lines)
    {
        text += line.text;
        text += line.lineBreak;
    }
    return text;
}

std::string TIniFile::FileBytes() const
{
    if (!m_storedNotUtf8)
        return Text();
    std::string bytes;
    for (const auto& line : m_lines)
    {
        // Unchanged lines keep their bytes exactly; changed or new ones are encoded, with no byte
        // order mark.
        bytes += line.stored ? *line.stored : EncodeLine(line.text);
        bytes += line.lineBreak;
    }
    return bytes;
}

void TIniFile::SaveToFile(const std::filesystem::path& path) const
{
    try
    {
        // The file is replaced as a whole by platform::TAtomicFile::Replace; its EFileError is
        // rethrown as EIniError carrying the path.
        platform::TAtomicFile::Replace(path, FileBytes());
    }
    catch (const platform::EFileError& error)
    {
        throw EIniError(path, error.what());
    }
}

std::optional<int> TIniFile::ParseInteger(std::string_view text)
{
    // "0x" needs at least one digit; more than eight digits overflow 32 bits and give null.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        const std::string_view digits = text.substr(2);
        std::uint32_t value = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        if (error != std::errc() || end != digits.data() + digits.size())
            return std::nullopt;
        // Eight hexadecimal digits fill the 32 bits, so 0xFFFFFFFF is -1.
        return static_cast<int>(value);
    }
    // from_chars takes no '+', so one is removed by hand; "++5" and "+-5" are refused.
    if (!text.empty() && text.front() == '+')
    {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    int value = 0;
    // The whole text must be used and fit in an int; "-0x1" stops after "-0" and is refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> TIniFile::ParseFloat(std::string_view text)
{
    // One '+' is removed; "+-1" is refused here, and "++1" below because a '+' is not a digit.
    if (!text.empty() && text.front() == '+')
    {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    const std::string_view magnitude =
        (!text.empty() && text.front() == '-') ? text.substr(1) : text;
    // Only digits and a point may begin a number: no "inf", "nan" or hexadecimal floats.
    if (magnitude.empty() ||
        !((magnitude.front() >= '0' && magnitude.front() <= '9') || magnitude.front() == '.'))
        return std::nullopt;
    if (magnitude.size() > 1 && magnitude[0] == '0' && (magnitude[1] == 'x' || magnitude[1] == 'X'))
        return std::nullopt;
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // Values out of range, e.g. "1e400", give an error and null; isfinite also rules out infinite
    // results.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string TIniFile::FormatFloat(double value)
{
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    if (error != std::errc())
        return "0";
    std::string text(buffer, end);
    // Negative zero is written as "0".
    return text == "-0" ? "0" : text;
}

} // namespace settings
