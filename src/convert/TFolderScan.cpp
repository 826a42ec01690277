/*
 * Lists the picture files in one folder and puts a batch of paths in list order. PicturesInFolder
 * runs ScanFolder, which walks the folder's entries once, and then hands the result to SortBatch.
 */
#include "convert/TFolderScan.h"

#include "imaging/TFormatRegistry.h"
#include "platform/TAscii.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

namespace convert
{

namespace fs = std::filesystem;

std::vector<fs::path> ScanFolder(const fs::path& folder)
{
    std::vector<fs::path> paths;
    if (folder.empty())
        return paths;
    std::error_code ec;
    // Iteration stops at the first listing error, and the throw below then drops any paths already
    // gathered.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        const fs::path& path = it->path();
        // A failed status check only skips that entry rather than ending the scan.
        std::error_code statusError;
        if (imaging::HasAcceptedExtension(path) && fs::is_regular_file(path, statusError))
            paths.push_back(path);
    }
    if (ec)
        throw EFolderScanError("Cannot list the folder " + folder.string() + ": " + ec.message() +
                               ".");
    return paths;
}

std::vector<fs::path> SortBatch(std::vector<fs::path> paths)
{
    // Each lowered key is built once rather than per comparison; stable_sort keeps equal keys in
    // input order, so "B.jpg" then "b.jpg" stays as given.
    std::vector<std::pair<std::string, fs::path>> keyed;
    keyed.reserve(paths.size());
    for (fs::path& path : paths)
        keyed.emplace_back(platform::LowerAscii(path.string()), std::move(path));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b)
                     { return std::strcoll(a.first.c_str(), b.first.c_str()) < 0; });
    paths.clear();
    for (auto& entry : keyed)
        paths.push_back(std::move(entry.second));
    return paths;
}

std::vector<fs::path> PicturesInFolder(const fs::path& folder)
{
    return SortBatch(ScanFolder(folder));
}

} // namespace convert
