#pragma once

#include "pdf/IByteSink.h"

#include <cstring>
#include <string>

namespace pdf
{

// A sink that keeps every byte in memory, for content built in one piece and for tests.
class TMemorySink : public IByteSink
{
public:
    using IByteSink::Write;

    void Write(const void* data, std::size_t count) override
    {
        m_bytes.append(static_cast<const char*>(data), count);
    }
    std::uint64_t Position() const override { return m_bytes.size(); }

    const std::string& Bytes() const { return m_bytes; }
    void Clear() { m_bytes.clear(); }

private:
    std::string m_bytes;
};

} // namespace pdf
