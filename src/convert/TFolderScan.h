#pragma once

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace convert
{

// A folder that cannot be listed; the message names it and says why.
class EFolderScanError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The picture files directly inside a folder, in no particular order: every entry (hidden ones
// included) that is a regular file, or a link to one, with the extension of an accepted
// picture format. Subfolders are not entered. An empty folder path gives nothing. Throws
// EFolderScanError when the folder cannot be listed.
std::vector<std::filesystem::path> ScanFolder(const std::filesystem::path& folder);

// A batch of paths in the order in which the list appends it: whole paths compared without
// regard to ASCII case, in the collation order of the user's locale; duplicates kept.
std::vector<std::filesystem::path> SortBatch(std::vector<std::filesystem::path> paths);

// ScanFolder, sorted as a batch.
std::vector<std::filesystem::path> PicturesInFolder(const std::filesystem::path& folder);

} // namespace convert
