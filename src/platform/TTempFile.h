#pragma once

#include "platform/EFileError.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform
{

// Raised when a temporary file cannot be created, written or read back; the message is the
// sentence given (the file's name is in it), SystemError() the system's reason.
class ETempFileError : public EFileError
{
public:
    ETempFileError(const std::string& name, const std::string& message, int systemError)
        : EFileError(TWholeMessage{}, name, message, systemError)
    {
    }
};

// An anonymous scratch file "~ietemp-XXXXXXXX.tmp" (eight upper-case hexadecimal digits).
// It is created exclusively with owner-only permissions and is never seen in the folder: where
// the file system allows it, it is made without a name (O_TMPFILE); elsewhere it is created
// under its name and removed from the folder at once. Nobody else can open it and it vanishes
// when it is closed, also when the process is killed.
class TTempFile
{
public:
    // Creates the file in the system temporary folder (TMPDIR, else /tmp), drawing another
    // name while one is taken. Throws ETempFileError "Unable to create " + full name + ": " +
    // the system's reason.
    TTempFile();
    // The same in a given folder.
    explicit TTempFile(const std::string& folder);
    ~TTempFile();
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    // The system temporary folder: the first of TMPDIR, TMP, TEMP, TEMPDIR that is set, else
    // /tmp.
    static std::string SystemTempFolder();

    // The full name drawn for the file (it is not in the folder).
    const std::string& Name() const { return m_name; }
    int Handle() const { return m_fd; }

    // Appends count bytes at the end. Throws ETempFileError when they cannot all be written.
    void Write(const void* data, std::size_t count);
    // Reading starts again from the first byte.
    void Rewind();
    // Reads up to count bytes from the read position; returns how many were read (0 at end).
    // Throws ETempFileError on a read error.
    std::size_t Read(void* data, std::size_t count);
    // Reads up to count bytes from offset without moving the read position; returns how many
    // were read (fewer only at the end). Throws ETempFileError on a read error.
    std::size_t ReadAt(std::uint64_t offset, void* data, std::size_t count) const;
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
