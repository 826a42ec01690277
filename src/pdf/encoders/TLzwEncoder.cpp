#include "pdf/encoders/TLzwEncoder.h"

#include <algorithm>

namespace pdf
{

namespace
{
constexpr std::uint32_t kClearCode = 256;
constexpr std::uint32_t kEndOfData = 257;
constexpr std::uint32_t kFirstFreeCode = 258;
// The table is full once the next free code would pass 4093; a clear code then starts afresh.
constexpr std::uint32_t kLastCode = 4093;
constexpr int kMinWidth = 9;

inline std::uint32_t Slot(std::uint32_t key, int hashBits)
{
    return (key * 2654435761u) >> (32 - hashBits);
}
} // namespace

TLzwEncoder::TLzwEncoder() = default;

void TLzwEncoder::ResetTable()
{
    std::fill(m_slots.begin(), m_slots.end(), std::uint16_t{0});
    m_nextCode = kFirstFreeCode;
    m_width = kMinWidth;
}

void TLzwEncoder::GrowWidthIfDue()
{
    // The width grows one code early: once the next free code is 2^width - 1.
    if (m_nextCode == (1u << m_width) - 1)
        ++m_width;
}

void TLzwEncoder::LzwEncode(const std::uint8_t* data, std::size_t count,
                            std::vector<std::uint8_t>& out)
{
    if (count == 0)
        return;
    m_writer.Begin(out);
    std::size_t i = 0;
    if (!m_started)
    {
        m_writer.Put(kClearCode, kMinWidth);
        m_pending = data[0];
        m_started = true;
        i = 1;
    }
    constexpr std::uint32_t kHashMask = (std::uint32_t{1} << kHashBits) - 1;
    // The hot loop works on locals; the fields are brought up to date at the end.
    std::uint32_t pending = m_pending;
    std::uint32_t nextCode = m_nextCode;
    int width = m_width;
    for (; i < count; ++i)
    {
        const std::uint32_t c = data[i];
        const std::uint32_t key = (pending << 8) | c;
        std::uint32_t slot = Slot(key, kHashBits);
        bool found = false;
        for (;;)
        {
            const std::uint32_t code = m_slots[slot];
            if (code == 0)
                break;
            if (m_keys[code] == key)
            {
                pending = code;
                found = true;
                break;
            }
            slot = (slot + 1) & kHashMask;
        }
        if (found)
            continue;
        m_writer.Put(pending, width);
        // The width grows one code early: once the next free code is 2^width - 1.
        if (nextCode == (1u << width) - 1)
            ++width;
        if (nextCode > kLastCode)
        {
            m_writer.Put(kClearCode, width);
            ResetTable();
            nextCode = m_nextCode;
            width = m_width;
        }
        else
        {
            m_slots[slot] = static_cast<std::uint16_t>(nextCode);
            m_keys[nextCode] = key;
            ++nextCode;
        }
        pending = c;
    }
    m_nextCode = nextCode;
    m_width = width;
    m_pending = pending;
    m_writer.FlushBytes();
}

void TLzwEncoder::LzwFinish(std::vector<std::uint8_t>& out)
{
    m_writer.Begin(out);
    if (m_started)
    {
        m_writer.Put(m_pending, m_width);
        GrowWidthIfDue();
    }
    else
    {
        // Nothing was fed: an empty but well-formed stream.
        m_writer.Put(kClearCode, kMinWidth);
    }
    m_writer.Put(kEndOfData, m_width);
    m_writer.PadToByte();
    m_started = false;
}

} // namespace pdf
