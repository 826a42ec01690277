#pragma once

#include "platform/EFileError.h"

#include <filesystem>
#include <string_view>

namespace platform
{

// Replacing a file's whole content so that a reader (or the next start after a crash or a full
// disk) finds either the old content or the new one, never a mixture or a cut-off file.
class TAtomicFile
{
public:
    // Replaces the content of path as TFileReplacement does: the new content is staged beside
    // it, flushed, given the old file's permission bits and put in place with one rename (the
    // target of a symbolic link is replaced, the link stays). A target that is not a regular
    // file or may not be written is left alone. On any failure the old file is untouched,
    // nothing is left behind and EFileError is thrown.
    static void Replace(const std::filesystem::path& path, std::string_view content);
};

} // namespace platform
