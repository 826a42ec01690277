#pragma once

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace platform
{

// The system refused a file operation. The message names the file and gives the system's
// reason; SystemError() is the system's error number (0 when the refusal is our own, as for
// a target that is not a regular file).
class EFileError : public std::runtime_error
{
public:
    EFileError(std::filesystem::path file, const std::string& reason, int systemError = 0)
        : std::runtime_error(file.string() + ": " + reason), m_file(std::move(file)),
          m_reason(reason), m_systemError(systemError)
    {
    }
    const std::filesystem::path& File() const { return m_file; }
    // What went wrong, without the file's name.
    const std::string& Reason() const { return m_reason; }
    int SystemError() const { return m_systemError; }
    // True when the refusal says the machine ran short (descriptors, space, quota, memory) or
    // a device failed: nothing the file itself can be blamed for.
    bool IsResourceFailure() const { return IsResourceError(m_systemError); }
    static bool IsResourceError(int systemError)
    {
        switch (systemError)
        {
        case EMFILE: // this process has no descriptor left
        case ENFILE: // the system has none left
        case ENOSPC:
        case EDQUOT:
        case EFBIG: // the file-size limit of the process
        case ENOMEM:
        case EIO:
            return true;
        default:
            return false;
        }
    }

protected:
    // For kinds of error whose message is fixed elsewhere: the message is taken as it stands.
    struct TWholeMessage
    {
    };
    EFileError(TWholeMessage, std::filesystem::path file, const std::string& message,
               int systemError)
        : std::runtime_error(message), m_file(std::move(file)), m_reason(message),
          m_systemError(systemError)
    {
    }

private:
    std::filesystem::path m_file;
    std::string m_reason;
    int m_systemError = 0;
};

} // namespace platform
