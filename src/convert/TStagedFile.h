#pragma once

#include "platform/TFileReplacement.h"

#include <filesystem>
#include <memory>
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

// A document that is written beside its target and only takes its real name once it is
// complete (platform::TFileReplacement: unnamed until then where the file system allows it,
// owner-only, removed on every failure). Until Commit* succeeds the target is untouched; a
// staged file that is never committed leaves nothing behind when the object goes away. Refusals
// of the system are platform::EFileError naming the path and the reason.
class TStagedFile
{
public:
    // Creates an empty, new file in folder, named when it is committed. Throws
    // platform::EFileError when the folder does not take it.
    explicit TStagedFile(const std::filesystem::path& folder);
    // The same in a folder held since the start of the job: the file is made there, and
    // CommitIfFree refuses (platform::EFileError) when the folder's path no longer leads there.
    explicit TStagedFile(const platform::THeldFolder& folder);
    // Stages the new content of target (a symbolic link there is written through). Throws
    // platform::EFileError at once when target may not be replaced: it exists and is not a
    // regular file (a folder, a FIFO, a device) or may not be written, or its folder takes no
    // new file.
    static std::unique_ptr<TStagedFile> Replacing(const std::filesystem::path& target);
    ~TStagedFile();
    TStagedFile(const TStagedFile&) = delete;
    TStagedFile& operator=(const TStagedFile&) = delete;

    // A path that reaches the staged file for writing: its temporary name, or for a file that
    // has no name yet its descriptor's entry in /proc/self/fd.
    std::filesystem::path Path() const;
    // The name to show in messages: the target, or the folder for a file staged in a folder.
    std::filesystem::path DisplayName() const;
    // A descriptor of the empty file for writing; the caller takes it over (and closes it).
    // -1 once taken.
    int ReleaseDescriptor();

    // Gives the file the target's name, replacing an existing file of that name (which keeps
    // its permission bits, never the set-id bits); a symbolic link there is written through.
    // Throws platform::EFileError when the target may not be replaced or the rename fails.
    void CommitReplacing(const std::filesystem::path& target);
    // Gives the file the target's name only when no file of that name exists: false (and the
    // staged file stays) when one does. Throws platform::EFileError for any other failure.
    bool CommitIfFree(const std::filesystem::path& target);

    // Takes over a staged file made by the platform.
    explicit TStagedFile(platform::TFileReplacement replacement);

private:
    platform::TFileReplacement m_replacement;
    bool m_released = false;
};

// The name of the document of one page in one-file-per-page mode: the folder, the picture's
// file name without extension and ".pdf"; while that name is taken, the base name followed by
// "-" and the local time as yymmddhhnnsszzz. Never a name that exists at the time of the call.
std::filesystem::path MakeOutputName(const std::filesystem::path& picturePath,
                                     const std::filesystem::path& outputFolder);

} // namespace convert
