/*
 * Frame source that delegates to DefaultFrameSource but throws std::bad_alloc when its one
 * configured path is read, so a job meets a hard error instead of an unreadable picture.
 */
#pragma once

#include "convert/IFrameSource.h"

#include <filesystem>
#include <new>
#include <optional>
#include <utility>

namespace testsupport
{

// The library's reader, but with a hard failure (not an unreadable picture) at one file.
class TFailingSource : public convert::IFrameSource
{
public:
    explicit TFailingSource(std::filesystem::path failAt) : m_failAt(std::move(failAt)) {}
    std::optional<imaging::TReadResult> ProbeSize(const std::filesystem::path& path,
                                                  int frame) const override
    {
        return convert::DefaultFrameSource().ProbeSize(path, frame);
    }
    imaging::TReadResult ReadFrame(const std::filesystem::path& path,
                                   const imaging::TReadRequest& request,
                                   imaging::TIEBitmap& bitmap) const override
    {
        // Only ReadFrame fails; ProbeSize still succeeds, so the error arises during reading,
        // after the file was already sized.
        if (path == m_failAt)
            throw std::bad_alloc();
        return convert::DefaultFrameSource().ReadFrame(path, request, bitmap);
    }

private:
    std::filesystem::path m_failAt;
};

} // namespace testsupport
