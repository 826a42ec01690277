#pragma once

#include "cli/TCliOptions.h"
#include "convert/TPictureItem.h"

#include <filesystem>
#include <string>
#include <vector>

namespace cli
{

// The pictures of the INPUT arguments, in argument order: a picture file gives one item per
// frame, FILE[N] (when no file of that literal name exists) frame N only, a folder its
// pictures (not its subfolders) in the order in which the list sorts a batch. Throws
// EUsageError for an input that does not exist, a file that is not of a picture format, or a
// frame the file does not have. Frames beyond those the picture library reads are left out,
// each such file named in warnings when given.
std::vector<convert::TPictureItem> ExpandInputs(const std::vector<TCliInput>& inputs,
                                                std::vector<std::string>* warnings = nullptr);

// The picture files directly inside a folder, sorted as the list sorts a batch: whole paths
// compared without regard to case, in the collation order of the user's locale.
std::vector<std::filesystem::path> PicturesInFolder(const std::filesystem::path& folder);

} // namespace cli
