/*
 * Forwards Replace to ReplaceFileContent, which stages, writes and commits the new content.
 */
#include "platform/TAtomicFile.h"

#include "platform/TFileReplacement.h"

namespace platform
{

void TAtomicFile::Replace(const std::filesystem::path& path, std::string_view content)
{
    ReplaceFileContent(path, content);
}

} // namespace platform
