#pragma once

#include "pdf/IByteSink.h"

#include <string>
#include <vector>

namespace pdf
{

// A counting sink over an open file descriptor, with a write buffer. It owns the descriptor.
class TFileSink : public IByteSink
{
public:
    // fileName is only used in error messages.
    TFileSink(int fd, std::string fileName);
    ~TFileSink() override;
    TFileSink(const TFileSink&) = delete;
    TFileSink& operator=(const TFileSink&) = delete;

    using IByteSink::Write;
    // Throws EPdfError naming the file and the system's reason when the bytes cannot be written.
    void Write(const void* data, std::size_t count) override;
    std::uint64_t Position() const override { return m_position; }

    // Writes out the buffer, makes the data durable and closes the file. Throws EPdfError.
    void Close();

private:
    void Flush();
    // Writes count bytes straight to the file. Throws EPdfError.
    void WriteAll(const char* bytes, std::size_t count);

    int m_fd;
    std::string m_fileName;
    std::vector<char> m_buffer;
    std::uint64_t m_position = 0;
};

} // namespace pdf
