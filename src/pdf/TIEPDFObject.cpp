/*
 * Writes each PDF value as its own syntax into a byte sink, first storing in the object the sink
 * position where its text starts. Arrays and dictionaries hold their children through TChildPtr,
 * which frees only the children not marked Shared; Owned and Borrowed are the only two ways in,
 * the first refusing a null pointer and the second refusing an object not marked shared. A stream
 * keeps its bytes in memory until it is spooled into a temporary file, possibly one shared with
 * other streams, and then tracks its own runs in that file as extents. WriteTo on a stream first
 * sets Length to the current data size, then writes the dictionary, then copies the bytes back out
 * of memory or from the spool runs.
 */
#include "pdf/TIEPDFObject.h"

#include "pdf/EPdfError.h"
#include "pdf/PdfFormat.h"
#include "platform/TAscii.h"
#include "platform/TTempFile.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace pdf
{

namespace
{

// Lets go of the children from the last to the first; TFreeUnlessShared frees the owned ones.
template <class T> void ReleaseBackToFront(std::vector<T>& children)
{
    while (!children.empty())
        children.pop_back();
}

TChildPtr Owned(TObjectPtr value)
{
    if (!value)
        throw std::invalid_argument("A PDF container cannot hold a null object.");
    return TChildPtr(value.release());
}

TChildPtr Borrowed(TIEPDFObject& value)
{
    if (!value.Shared())
        throw std::logic_error("Only an object marked shared can be added without ownership.");
    // The container keeps only the raw pointer, and the deleter skips it because Shared is true,
    // so the object's real owner must keep it alive for as long as the container is in use.
    return TChildPtr(&value);
}

} // namespace

// ---- simple values ----

void TIEPDFRefObject::WriteTo(IByteSink& sink)
{
    // The position is taken before any byte is written, so Offset points at the first byte of this
    // value's text; here target 5 and generation 0 give "5 0 R".
    SetOffset(sink.Position());
    std::string text;
    AppendInteger(text, m_target);
    text += ' ';
    AppendInteger(text, m_generation);
    text += " R";
    sink.Write(text);
}

void TIEPDFIntegerObject::WriteTo(IByteSink& sink)
{
    SetOffset(sink.Position());
    std::string text;
    AppendInteger(text, m_value);
    sink.Write(text);
}

void TIEPDFRealObject::WriteTo(IByteSink& sink)
{
    SetOffset(sink.Position());
    std::string text;
    AppendReal(text, m_value);
    sink.Write(text);
}

void TIEPDFBooleanObject::WriteTo(IByteSink& sink)
{
    SetOffset(sink.Position());
    sink.Write(m_value ? std::string_view("true") : std::string_view("false"));
}

void TIEPDFStringObject::WriteTo(IByteSink& sink)
{
    SetOffset(sink.Position());
    sink.Write("(" + EscapeString(m_value) + ")");
}

void TIEPDFNameObject::WriteTo(IByteSink& sink)
{
    SetOffset(sink.Position());
    sink.Write("/" + EscapeName(m_value));
}

// ---- array ----

TIEPDFArrayObject::~TIEPDFArrayObject()
{
    ReleaseBackToFront(m_items);
}

void TIEPDFArrayObject::WriteTo(IByteSink& sink)
{
    SetOffset(sink.Position());
    sink.Write("[");
    for (const TChildPtr& item : m_items)
    {
        // Every item, the last one included, is followed by a space, so two integers 1 and 2 give
        // "[1 2 ]", and an empty array gives "[]".
        item->WriteTo(sink);
        sink.Write(" ");
    }
    sink.Write("]");
}

TIEPDFObject& TIEPDFArrayObject::Add(TObjectPtr item)
{
    m_items.push_back(Owned(std::move(item)));
    // The returned reference stays valid while the array holds the item, because the vector moves
    // only pointers when it grows.
    return *m_items.back();
}

TIEPDFObject& TIEPDFArrayObject::AddShared(TIEPDFObject& item)
{
    m_items.push_back(Borrowed(item));
    return item;
}

TIEPDFObject& TIEPDFArrayObject::ItemAt(std::size_t index) const
{
    return *m_items.at(index);
}

// ---- dictionary ----

TIEPDFDictionaryObject::~TIEPDFDictionaryObject()
{
    Clear();
}

void TIEPDFDictionaryObject::Clear()
{
    ReleaseBackToFront(m_entries);
}

void TIEPDFDictionaryObject::WriteTo(IByteSink& sink)
{
    SetOffset(sink.Position());
    sink.Write("<< ");
    for (const TEntry& entry : m_entries)
    {
        // Keys are written without escaping, and each entry ends in a newline, so a single entry
        // gives "<< /Length 5\n>>".
        sink.Write("/" + entry.key + " ");
        entry.value->WriteTo(sink);
        sink.Write("\n");
    }
    sink.Write(">>");
}

TIEPDFObject& TIEPDFDictionaryObject::Add(std::string key, TObjectPtr value)
{
    // Add goes through Insert at the end, so it shares Insert's null check.
    return Insert(m_entries.size(), std::move(key), std::move(value));
}

TIEPDFObject& TIEPDFDictionaryObject::AddShared(std::string key, TIEPDFObject& value)
{
    m_entries.push_back(TEntry{std::move(key), Borrowed(value)});
    return value;
}

TIEPDFObject& TIEPDFDictionaryObject::Insert(std::size_t index, std::string key, TObjectPtr value)
{
    // An index equal to the count is allowed and appends the entry.
    if (index > m_entries.size())
        throw std::out_of_range("Dictionary position " + std::to_string(index) + " is beyond its " +
                                std::to_string(m_entries.size()) + " entries.");
    // The null check runs before the vector changes, and the reference is taken before the child
    // is moved into the entry.
    TChildPtr child = Owned(std::move(value));
    TIEPDFObject& object = *child;
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(index),
                     TEntry{std::move(key), std::move(child)});
    return object;
}

int TIEPDFDictionaryObject::IndexOf(std::string_view key) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
    {
        // With duplicate keys the first match wins, and the match ignores case, so
        // IndexOf("length") finds "Length".
        if (platform::EqualsIgnoringAsciiCase(m_entries[i].key, key))
            return static_cast<int>(i);
    }
    return -1;
}

TIEPDFObject& TIEPDFDictionaryObject::ValueAt(std::size_t index) const
{
    return *m_entries.at(index).value;
}

const std::string& TIEPDFDictionaryObject::KeyAt(std::size_t index) const
{
    return m_entries.at(index).key;
}

TObjectPtr TIEPDFDictionaryObject::ReplaceValue(std::size_t index, TObjectPtr value)
{
    TEntry& entry = m_entries.at(index);
    // Owned runs before the swap, so a null new value throws and leaves the entry as it was.
    TChildPtr old = std::exchange(entry.value, Owned(std::move(value)));
    // Releasing the pointer keeps the deleter from running; an owned old value then goes back to
    // the caller, and a shared one stays with its owner.
    TIEPDFObject* released = old.release();
    // A shared value stays with its owner; an owned one goes to the caller.
    return released->Shared() ? nullptr : TObjectPtr(released);
}

// ---- stream ----

TIEPDFStreamObject::TIEPDFStreamObject()
{
    // Length is there from the start so that WriteTo can find it and replace it.
    m_dict.Add("Length", MakeInteger(0));
}

TIEPDFStreamObject::TIEPDFStreamObject(const void* data, std::size_t count) : TIEPDFStreamObject()
{
    AppendData(data, count);
}

TIEPDFStreamObject::~TIEPDFStreamObject() = default;

void TIEPDFStreamObject::AppendData(std::vector<std::uint8_t>&& data)
{
    // A buffer can only be taken over whole while the stream is in memory and empty; otherwise its
    // bytes are copied.
    if (m_spool || !m_data.empty())
    {
        AppendData(data.data(), data.size());
        return;
    }
    m_data = std::move(data);
}

void TIEPDFStreamObject::AppendData(const void* data, std::size_t count)
{
    if (count == 0)
        return;
    // Zero-byte appends return early, so no extent of length zero is ever recorded.
    if (m_spool)
    {
        AppendToSpool(data, count);
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_data.insert(m_data.end(), bytes, bytes + count);
}

void TIEPDFStreamObject::AppendToSpool(const void* data, std::size_t count)
{
    // Another stream may have appended since: a new run unless this one goes on at the end.
    const std::uint64_t offset = m_spool->Size();
    m_spool->Write(data, count);
    // With an extent {100, 50}, appending 30 bytes at file size 150 extends it to {100, 80}; if
    // another stream had first written 20 bytes, the size would be 170 and a new extent {170, 30}
    // would start.
    if (!m_extents.empty() && m_extents.back().offset + m_extents.back().length == offset)
        m_extents.back().length += count;
    else
        m_extents.push_back({offset, count});
    m_spoolLength += count;
}

void TIEPDFStreamObject::SpoolToTempFile()
{
    if (!m_spool)
        SpoolTo(std::make_shared<platform::TTempFile>());
}

void TIEPDFStreamObject::SpoolToTempFile(const std::string& folder)
{
    if (!m_spool)
        SpoolTo(std::make_shared<platform::TTempFile>(folder));
}

void TIEPDFStreamObject::SpoolTo(const std::shared_ptr<platform::TTempFile>& spool)
{
    if (m_spool)
        return;
    // The data goes at the file's current end, after whatever other streams have already written
    // there.
    const std::uint64_t offset = spool->Size();
    spool->Write(m_data.data(), m_data.size()); // on failure the data stays in memory
    m_spool = spool;
    m_extents.clear();
    if (!m_data.empty())
        m_extents.push_back({offset, m_data.size()});
    m_spoolLength = m_data.size();
    // Swapping with an empty vector gives the memory back, which clear would not do.
    std::vector<std::uint8_t>().swap(m_data);
}

void TIEPDFStreamObject::WriteTo(IByteSink& sink)
{
    const std::uint64_t length = DataLength();
    SetOffset(sink.Position());
    // The lookup ignores case; the old Length value handed back by ReplaceValue is a temporary and
    // is freed at once.
    const int lengthIndex = m_dict.IndexOf("Length");
    if (lengthIndex >= 0)
        m_dict.ReplaceValue(static_cast<std::size_t>(lengthIndex),
                            MakeInteger(static_cast<std::int64_t>(length)));
    else
        m_dict.Add("Length", MakeInteger(static_cast<std::int64_t>(length)));
    m_dict.WriteTo(sink);
    sink.Write("\nstream\n");
    if (m_spool)
    {
        // The buffer is at most 64 KiB and never larger than the stream itself.
        std::vector<std::uint8_t> block(std::min<std::uint64_t>(length, 1u << 16));
        for (const TExtent& extent : m_extents)
        {
            std::uint64_t done = 0;
            while (done < extent.length)
            {
                const std::size_t wanted = static_cast<std::size_t>(
                    std::min<std::uint64_t>(extent.length - done, block.size()));
                std::size_t got = 0;
                try
                {
                    got = m_spool->ReadAt(extent.offset + done, block.data(), wanted);
                }
                catch (const platform::ETempFileError& error)
                {
                    // Read errors from the temporary file are turned into EPdfError, so callers of
                    // WriteTo only ever see that one error type.
                    throw EPdfError(error.what());
                }
                // If the file returns fewer bytes than an extent records, the write stops with an
                // error instead of producing a stream shorter than its Length.
                if (got != wanted)
                    throw EPdfError("The spooled data of PDF object " +
                                    std::to_string(ObjectNumber()) + " is shorter than its " +
                                    std::to_string(length) + " bytes (" + m_spool->Name() + ").");
                sink.Write(block.data(), got);
                done += got;
            }
        }
    }
    else
    {
        sink.Write(m_data.data(), m_data.size());
    }
    sink.Write("\nendstream");
}

} // namespace pdf
