#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace convert
{

// A conversion that could not be carried out: names the file or step and the cause.
class EConversionError : public std::runtime_error
{
public:
    explicit EConversionError(const std::string& message) : std::runtime_error(message) {}
};

// A file that is written under a temporary name in its target folder and only takes its real
// name once it is complete. Until Commit* succeeds the target is untouched; a staged file that
// is never committed is removed when the object goes away.
class TStagedFile
{
public:
    // Creates an empty, new file with a unique name in folder (exclusive create). Throws
    // EConversionError when the folder does not take it.
    explicit TStagedFile(const std::filesystem::path& folder);
    ~TStagedFile();
    TStagedFile(const TStagedFile&) = delete;
    TStagedFile& operator=(const TStagedFile&) = delete;

    // Where the contents are to be written.
    const std::filesystem::path& Path() const { return m_path; }
    // The open, empty file for writing; the caller takes it over (and closes it). -1 once
    // taken.
    int ReleaseDescriptor();

    // Gives the file the target's name, replacing an existing file of that name (which keeps
    // its permission bits). Throws EConversionError when the rename fails.
    void CommitReplacing(const std::filesystem::path& target);
    // Gives the file the target's name only when no file of that name exists: false (and the
    // staged file stays) when one does. Throws EConversionError for any other failure.
    bool CommitIfFree(const std::filesystem::path& target);

private:
    std::filesystem::path m_path;
    int m_fd = -1;
    bool m_committed = false;
};

// The name of the document of one page in one-file-per-page mode: the folder, the picture's
// file name without extension and ".pdf"; while that name is taken, the base name followed by
// "-" and the local time as yymmddhhnnsszzz. Never a name that exists at the time of the call.
std::filesystem::path MakeOutputName(const std::filesystem::path& picturePath,
                                     const std::filesystem::path& outputFolder);

} // namespace convert
