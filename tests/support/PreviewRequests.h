#pragma once

// Layout-preview requests the engine's and the window's tests share.

#include "convert/LayoutPreview.h"

#include <utility>
#include <vector>

namespace testsupport
{

// A4 with a margin of 1.0 cm, one cell, centred, page numbers on: the page the preview shows
// 353 x 500 with a margin of 17 and a cell of 319 x 466.
inline convert::TPreviewRequest A4PreviewRequest(std::vector<convert::TPictureItem> pictures = {})
{
    convert::TPreviewRequest request;
    request.pageWidth = 595;
    request.pageHeight = 842;
    request.marginTenths = 10;
    request.pageNumbers = true;
    request.pictures = std::move(pictures);
    return request;
}

} // namespace testsupport
