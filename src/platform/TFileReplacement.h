#pragma once

#include "platform/EFileError.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

// A folder held open from the start of a job by a descriptor that only reaches it, so that files
// staged in it later land in this folder even when its path is changed meanwhile (the folder
// moved away, a symbolic link put in its place).
class THeldFolder
{
public:
    // Throws EFileError naming the folder and the system's reason.
    explicit THeldFolder(const std::filesystem::path& folder);
    ~THeldFolder();
    THeldFolder(const THeldFolder&) = delete;
    THeldFolder& operator=(const THeldFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    int Descriptor() const { return m_fd; }

private:
    std::filesystem::path m_path;
    int m_fd = -1;
};

// New content for a file, written beside it and put in its place only once complete, so that
// a reader, a crash, a kill or a full disk never leaves a mixture, a cut-off file or a stray
// temporary file. One policy for every file the program replaces:
//
// - The staged file is created exclusively in the target's folder with owner-only permissions.
//   Where the file system allows it, it has no name at all until it is complete (O_TMPFILE): a
//   killed process leaves nothing behind. Elsewhere it is a hidden, uniquely named file that
//   every failure path removes.
// - A symbolic link at the target is written through: the file it points at is replaced and
//   the link stays.
// - The target's folder is held open from the start, and the staged file is made and put in
//   place relative to it: a folder that is moved away, or replaced by a symbolic link, while
//   the content is written never receives the file somewhere else. When the folder's path no
//   longer leads to the folder held, the commit is refused.
// - A target that exists must be a regular file that may be written; anything else (a folder,
//   a FIFO, a device, a read-only file) is refused before anything is created.
// - The new file gets the old file's permission bits (never the set-user-ID, set-group-ID or
//   sticky bits), or those of any new file (0666 less the umask), and, where the process may
//   give it them, the old file's owner and group (a file replaced by root stays its owner's).
// - Commit flushes the file to disk, puts it in place with one rename and flushes the folder.
//
// Every refusal of the system is an EFileError naming the path and the system's reason.
class TFileReplacement
{
public:
    // Stages new content for target. Throws EFileError when the target may not be replaced or
    // the folder takes no new file.
    explicit TFileReplacement(const std::filesystem::path& target);
    // Stages a file in folder whose name is chosen at CommitIfFree.
    static TFileReplacement InFolder(const std::filesystem::path& folder);
    // The same in a folder held since earlier: the file is made in the folder held, and
    // CommitIfFree refuses when the folder's path no longer leads there.
    static TFileReplacement InFolder(const THeldFolder& folder);
    // Closes the staged file; unless committed, it is gone.
    ~TFileReplacement();
    TFileReplacement(TFileReplacement&& other) noexcept;
    TFileReplacement& operator=(TFileReplacement&&) = delete;
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;

    // The file that is replaced: the given target with symbolic links followed (empty for a
    // file staged InFolder).
    const std::filesystem::path& Target() const { return m_target; }
    const std::filesystem::path& Folder() const { return m_folder; }
    // True when the staged file has no name (the file system took O_TMPFILE).
    bool IsUnnamed() const { return m_stagedName.empty(); }
    // The staged file's name while it has one (a named staged file), else empty.
    const std::filesystem::path& StagedPath() const { return m_stagedPath; }

    // The write-only descriptor of the staged file; it stays owned here.
    int Descriptor() const { return m_fd; }
    // A descriptor of its own for a writer that closes it (a duplicate: the staged file keeps
    // its own until the commit). Throws EFileError.
    int DuplicateDescriptor() const;
    // Appends bytes. Throws EFileError when they cannot all be written.
    void Write(const void* data, std::size_t count);
    void Write(std::string_view text) { Write(text.data(), text.size()); }

    // Puts the content in place of the target given at construction. Throws EFileError; the
    // target is then untouched and the staged file is removed.
    void Commit();
    // The same for another target (a file staged InFolder): the target is looked at as the
    // constructor does and must lie in the staged file's folder. Throws EFileError.
    void CommitReplacing(const std::filesystem::path& target);
    // Puts the content in place under name (in the staged file's folder) only while no file of
    // that name exists: false, and the staged file stays, when one does. Throws EFileError for
    // any other failure.
    bool CommitIfFree(const std::filesystem::path& name);

    // For tests: stage every file (and every TTempFile) under a name, as on file systems that
    // refuse unnamed files.
    static void UseNamedStagingOnly(bool namedOnly);
    static bool NamedStagingOnly();

private:
    struct TTargetCheck
    {
        std::filesystem::path resolved;
        unsigned mode = 0;
        bool existed = false;
        unsigned owner = 0;
        unsigned group = 0;
    };
    static TTargetCheck CheckTarget(const std::filesystem::path& target);
    TFileReplacement() = default;
    void Stage(const std::filesystem::path& folder, const std::string& hint);
    std::filesystem::path ShownName() const;
    // Throws EFileError for target unless folder (as its path now leads) is the folder held.
    void CheckHeldFolder(const std::filesystem::path& folder,
                         const std::filesystem::path& target) const;
    // Gives the unnamed staged file the name `name` in the folder held; 0 or the error number.
    int LinkUnnamed(const std::string& name) const;
    void PrepareForCommit();
    // The content is in place: the file is closed, the folder flushed and let go.
    void FinishCommit();
    void Discard() noexcept;

    std::filesystem::path m_target;
    std::filesystem::path m_folder;
    std::filesystem::path m_stagedPath; // empty while the staged file has no name
    std::string m_stagedName;           // its name in the folder held
    int m_folderFd = -1;                // the folder, held from the start (O_PATH)
    int m_fd = -1;
    unsigned m_mode = 0; // permission bits the new file gets
    TTargetCheck m_old;  // the file replaced, as it was looked at last
    bool m_prepared = false;
    bool m_done = false;
};

// Where writing to path lands: path itself, or the file a chain of symbolic links at path ends
// at (also when that file does not exist yet). Throws EFileError for a link loop.
std::filesystem::path ResolveWriteTarget(const std::filesystem::path& path);

// A file that a new document must never replace, and what it is to the user ("the settings
// file", "one of the pictures").
struct TKeptFile
{
    std::filesystem::path path;
    std::string role;
};

// Checks, before any work is done, that target may take a new document: throws EFileError
// when it exists and, symbolic links followed, is not a regular file (a folder, a FIFO, a
// device), or when it is the same file (device and inode, so also through a link or a hard
// link) as one of kept.
void CheckReplaceableTarget(const std::filesystem::path& target,
                            const std::vector<TKeptFile>& kept);

// Replaces the whole content of a file (see TFileReplacement). Throws EFileError.
void ReplaceFileContent(const std::filesystem::path& target, std::string_view content);

} // namespace platform
