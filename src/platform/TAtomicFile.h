#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform
{

// A file that could not be replaced: names the file and says why.
class EFileError : public std::runtime_error
{
public:
    EFileError(std::filesystem::path file, const std::string& reason)
        : std::runtime_error(file.string() + ": " + reason), m_file(std::move(file))
    {
    }
    const std::filesystem::path& File() const { return m_file; }

private:
    std::filesystem::path m_file;
};

// Replacing a file's whole content so that a reader (or the next start after a crash or a full
// disk) finds either the old content or the new one, never a mixture or a cut-off file.
class TAtomicFile
{
public:
    // Writes `content` into a new temporary file in the same folder, flushes it to disk, gives
    // it the old file's permission bits and renames it over `path` (the target of a symbolic
    // link is replaced, the link stays). An existing file that may not be opened for writing is
    // left alone. On any failure the temporary file is removed, the old file is untouched and
    // EFileError is thrown.
    static void Replace(const std::filesystem::path& path, std::string_view content);
};

} // namespace platform
