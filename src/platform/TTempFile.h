#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform
{

// Raised when a temporary file cannot be created, written or read back.
class ETempFileError : public std::runtime_error
{
public:
    explicit ETempFileError(const std::string& message) : std::runtime_error(message) {}
};

// An anonymous scratch file "~ietemp-XXXXXXXX.tmp" (eight upper-case hexadecimal digits).
// It is created exclusively with owner-only permissions and removed from the folder at once
// while it stays open, so nobody else can open it and it vanishes when it is closed, also when
// the process is killed.
class TTempFile
{
public:
    // Creates the file in the system temporary folder (TMPDIR, else /tmp), drawing another
    // name while one is taken. Throws ETempFileError "Unable to create " + full name.
    TTempFile();
    // The same in a given folder.
    explicit TTempFile(const std::string& folder);
    ~TTempFile();
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    // The system temporary folder: the first of TMPDIR, TMP, TEMP, TEMPDIR that is set, else
    // /tmp.
    static std::string SystemTempFolder();

    // The full name the file had when it was created (it is no longer in the folder).
    const std::string& Name() const { return m_name; }
    int Handle() const { return m_fd; }

    // Appends count bytes at the end. Throws ETempFileError when they cannot all be written.
    void Write(const void* data, std::size_t count);
    // Reading starts again from the first byte.
    void Rewind();
    // Reads up to count bytes from the read position; returns how many were read (0 at end).
    // Throws ETempFileError on a read error.
    std::size_t Read(void* data, std::size_t count);
    // Bytes written so far.
    std::uint64_t Size() const { return m_size; }

private:
    void Create(const std::string& folder);

    std::string m_name;
    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::uint64_t m_readPos = 0;
};

} // namespace platform
