#pragma once

#include "pdf/IByteSink.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform
{
class TTempFile;
}

namespace pdf
{

// The value family of the PDF writer. Every value writes its own PDF syntax, byte for byte,
// through WriteTo. Indirect objects get an object number from the builder; containers refer to
// them through TIEPDFRefObject and never hold them directly.
class TIEPDFObject
{
public:
    TIEPDFObject() = default;
    TIEPDFObject(const TIEPDFObject&) = delete;
    TIEPDFObject& operator=(const TIEPDFObject&) = delete;
    virtual ~TIEPDFObject() = default;

    // Writes the object's PDF text at the sink's position; first stores that position in
    // Offset. Throws EPdfError when the sink fails or a spool file cannot be read back.
    virtual void WriteTo(IByteSink& sink) = 0;

    // 0 for a direct object; 1, 2, 3 ... once registered as an indirect object.
    std::int32_t ObjectNumber() const { return m_objectNumber; }
    void SetObjectNumber(std::int32_t number) { m_objectNumber = number; }
    // Where the object's text was last written (for indirect objects: its "n 0 obj" line).
    std::uint64_t Offset() const { return m_offset; }
    void SetOffset(std::uint64_t offset) { m_offset = offset; }
    // A shared object is not freed by a container that holds it; its owner lives elsewhere.
    bool Shared() const { return m_shared; }
    void SetShared(bool shared) { m_shared = shared; }

private:
    std::int32_t m_objectNumber = 0;
    std::uint64_t m_offset = 0;
    bool m_shared = false;
};

using TObjectPtr = std::unique_ptr<TIEPDFObject>;

// How a container holds its children: it frees a child unless the child is marked Shared when
// the container lets go of it.
struct TFreeUnlessShared
{
    void operator()(TIEPDFObject* object) const
    {
        if (!object->Shared())
            std::default_delete<TIEPDFObject>()(object);
    }
};
using TChildPtr = std::unique_ptr<TIEPDFObject, TFreeUnlessShared>;

// "5 0 R"
class TIEPDFRefObject : public TIEPDFObject
{
public:
    TIEPDFRefObject(std::int32_t target, std::int32_t generation)
        : m_target(target), m_generation(generation)
    {
    }
    void WriteTo(IByteSink& sink) override;
    std::int32_t Target() const { return m_target; }
    std::int32_t Generation() const { return m_generation; }

private:
    std::int32_t m_target;
    std::int32_t m_generation;
};

// A whole number; 64-bit so that stream lengths beyond 2 GiB stay right.
class TIEPDFIntegerObject : public TIEPDFObject
{
public:
    explicit TIEPDFIntegerObject(std::int64_t value) : m_value(value) {}
    void WriteTo(IByteSink& sink) override;
    std::int64_t Value() const { return m_value; }

private:
    std::int64_t m_value;
};

// A number written as a whole number when it is one, otherwise with two decimals.
class TIEPDFRealObject : public TIEPDFObject
{
public:
    explicit TIEPDFRealObject(double value) : m_value(value) {}
    void WriteTo(IByteSink& sink) override;
    double Value() const { return m_value; }

private:
    double m_value;
};

class TIEPDFBooleanObject : public TIEPDFObject
{
public:
    explicit TIEPDFBooleanObject(bool value) : m_value(value) {}
    void WriteTo(IByteSink& sink) override;
    bool Value() const { return m_value; }

private:
    bool m_value;
};

// A literal string: the raw bytes, written escaped inside one pair of parentheses.
class TIEPDFStringObject : public TIEPDFObject
{
public:
    explicit TIEPDFStringObject(std::string value) : m_value(std::move(value)) {}
    void WriteTo(IByteSink& sink) override;
    const std::string& Value() const { return m_value; }

private:
    std::string m_value;
};

// A name, held without its slash.
class TIEPDFNameObject : public TIEPDFObject
{
public:
    explicit TIEPDFNameObject(std::string value) : m_value(std::move(value)) {}
    void WriteTo(IByteSink& sink) override;
    const std::string& Value() const { return m_value; }

private:
    std::string m_value;
};

// "[a b c ]". Owns its items except those marked Shared.
class TIEPDFArrayObject : public TIEPDFObject
{
public:
    TIEPDFArrayObject() = default;
    ~TIEPDFArrayObject() override;
    void WriteTo(IByteSink& sink) override;

    // Appends an item; the array owns it. Returns the item.
    TIEPDFObject& Add(TObjectPtr item);
    // Appends a shared item (Shared() must be true) that the array does not own.
    TIEPDFObject& AddShared(TIEPDFObject& item);
    std::size_t Count() const { return m_items.size(); }
    // Throws std::out_of_range for a bad index.
    TIEPDFObject& ItemAt(std::size_t index) const;

private:
    std::vector<TChildPtr> m_items;
};

// "<< /Key value\n... >>": entries in insertion order, duplicate keys kept. Owns its values
// except those marked Shared; keys are plain ASCII words written without escaping.
class TIEPDFDictionaryObject : public TIEPDFObject
{
public:
    TIEPDFDictionaryObject() = default;
    ~TIEPDFDictionaryObject() override;
    void WriteTo(IByteSink& sink) override;

    // Appends an entry (a second entry when the key is already there). Returns the value.
    TIEPDFObject& Add(std::string key, TObjectPtr value);
    // Appends an entry whose shared value (Shared() must be true) the dictionary does not own.
    TIEPDFObject& AddShared(std::string key, TIEPDFObject& value);
    // Inserts an entry before position index (0 is first, Count() appends).
    // Throws std::out_of_range for an index beyond Count().
    TIEPDFObject& Insert(std::size_t index, std::string key, TObjectPtr value);
    // Position of the first entry whose key matches, ignoring ASCII case; -1 when none does.
    int IndexOf(std::string_view key) const;
    // Value and key at a position. Throw std::out_of_range for a bad index.
    TIEPDFObject& ValueAt(std::size_t index) const;
    const std::string& KeyAt(std::size_t index) const;
    // Puts a new value at a position and hands the old one back to the caller (nullptr when
    // the old value was shared and so not owned here). Throws std::out_of_range.
    TObjectPtr ReplaceValue(std::size_t index, TObjectPtr value);
    std::size_t Count() const { return m_entries.size(); }
    // Removes every entry, freeing the owned values.
    void Clear();

private:
    struct TEntry
    {
        std::string key;
        TChildPtr value;
    };
    std::vector<TEntry> m_entries;
};

// A stream: a dictionary (starting with "Length" 0, fixed up on every write) and its data,
// either in memory or, once spooled, in an anonymous temporary file. Many streams may share one
// spool file (each keeps where its bytes lie in it), so the number of open files does not grow
// with the number of streams.
class TIEPDFStreamObject : public TIEPDFObject
{
public:
    TIEPDFStreamObject();
    TIEPDFStreamObject(const void* data, std::size_t count);
    ~TIEPDFStreamObject() override;
    void WriteTo(IByteSink& sink) override;

    TIEPDFDictionaryObject& Dict() { return m_dict; }
    const std::vector<std::uint8_t>& Data() const { return m_data; }

    // Appends bytes to the data. After spooling they go straight to the spool file, so a
    // large stream can be produced piece by piece without holding it in memory.
    // Throws platform::ETempFileError when the spool file cannot take them.
    void AppendData(const void* data, std::size_t count);
    void AppendData(std::string_view text) { AppendData(text.data(), text.size()); }
    // Appends a whole buffer, taking it over without a copy when the stream is still empty.
    void AppendData(std::vector<std::uint8_t>&& data);

    // Moves the data to a new temporary file (in the system temporary folder, or in folder
    // when one is given) and empties Data. Does nothing when already spooled. Throws
    // platform::ETempFileError ("Unable to create " + full name + ": " + the system's reason);
    // the data then stays in memory.
    void SpoolToTempFile();
    void SpoolToTempFile(const std::string& folder);
    // The same into a spool file shared with other streams: the data is appended at its end.
    // Throws platform::ETempFileError when it cannot take them; the data then stays in memory.
    void SpoolTo(const std::shared_ptr<platform::TTempFile>& spool);

    bool IsSpooled() const { return m_spool != nullptr; }
    std::uint64_t SpoolLength() const { return m_spoolLength; }
    // The number of data bytes the stream writes (its Length).
    std::uint64_t DataLength() const { return IsSpooled() ? m_spoolLength : m_data.size(); }

private:
    // A run of this stream's bytes in the spool file.
    struct TExtent
    {
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
    };
    void AppendToSpool(const void* data, std::size_t count);

    std::vector<std::uint8_t> m_data;
    TIEPDFDictionaryObject m_dict;
    std::shared_ptr<platform::TTempFile> m_spool;
    std::vector<TExtent> m_extents;
    std::uint64_t m_spoolLength = 0;
};

// Short factories for building dictionaries and arrays.
inline TObjectPtr MakeRef(std::int32_t target)
{
    return std::make_unique<TIEPDFRefObject>(target, /*generation=*/0);
}
inline TObjectPtr MakeInteger(std::int64_t value)
{
    return std::make_unique<TIEPDFIntegerObject>(value);
}
inline TObjectPtr MakeReal(double value)
{
    return std::make_unique<TIEPDFRealObject>(value);
}
inline TObjectPtr MakeBoolean(bool value)
{
    return std::make_unique<TIEPDFBooleanObject>(value);
}
inline TObjectPtr MakeString(std::string value)
{
    return std::make_unique<TIEPDFStringObject>(std::move(value));
}
inline TObjectPtr MakeName(std::string value)
{
    return std::make_unique<TIEPDFNameObject>(std::move(value));
}

} // namespace pdf
