#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace imaging
{

// An open regular file, owned by its descriptor. Opening never blocks and never follows a
// path to something that is not a plain file: a FIFO, a device, a socket, a folder or a
// symbolic-link loop gives an EImageError at once.
class TRegularFile
{
public:
    TRegularFile() = default;
    // Opens path read-only; throws EImageError when it is missing, unreadable or not a
    // regular file.
    explicit TRegularFile(const std::filesystem::path& path);
    ~TRegularFile();
    TRegularFile(TRegularFile&& other) noexcept;
    TRegularFile& operator=(TRegularFile&& other) noexcept;
    TRegularFile(const TRegularFile&) = delete;
    TRegularFile& operator=(const TRegularFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    // Size in bytes at the time of opening.
    std::uint64_t Size() const { return m_size; }
    const std::filesystem::path& Path() const { return m_path; }

    // Reads up to maxBytes from the start of the file (fewer for a shorter file).
    std::vector<std::uint8_t> ReadHead(std::size_t maxBytes) const;
    // Reads the whole file; throws EImageError when it is larger than limit bytes.
    std::vector<std::uint8_t> ReadAll(std::size_t limit) const;
    // Gives up ownership of the descriptor (for libraries that close it themselves).
    int Release();
    // Turns the descriptor into a stdio stream that owns it; the object is empty afterwards.
    // Throws EImageError when the stream cannot be made.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> ReleaseToStream();

private:
    void Close() noexcept;

    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::filesystem::path m_path;
};

// Opens a regular file for reading (see TRegularFile); throws EImageError, or platform::EFileError
// when the system has no descriptor or memory left (not the file's fault).
TRegularFile OpenRegularFile(const std::filesystem::path& path);

// Reads a whole regular file of at most limit bytes; throws EImageError.
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path, std::size_t limit);

} // namespace imaging
