#include "imaging/TMagickAnimation.h"

#include "imaging/TMagickLibrary.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

namespace imaging
{

// A frame's disposal: the three disposal bits of its GIF control block. GraphicsMagick stores
// that byte's upper six bits, reserved ones included, in its DisposeType field, so the field may
// hold values the enumeration does not have; reading it as the enumeration would be undefined,
// so its bytes are read as the underlying integer. The reserved codes 4 to 7 mean no disposal,
// as viewers treat them.
unsigned TMagickAnimation::DisposalOf(const Image& frame)
{
    std::underlying_type_t<DisposeType> code;
    static_assert(sizeof code == sizeof frame.dispose);
    std::memcpy(&code, &frame.dispose, sizeof code);
    return static_cast<unsigned>(code) & 7u;
}

// Composes frames 0 .. last of an animation on its logical screen the way a viewer shows
// frame `last`: each frame's disposal is applied before the next one is drawn.
void TMagickAnimation::Compose(const TLongTailFile& file, const Image* list, int last,
                               TIEBitmap& bitmap)
{
    const Image* first = GetImageFromList(list, 0);
    const unsigned long screenWidth = first->page.width ? first->page.width : first->columns;
    const unsigned long screenHeight = first->page.height ? first->page.height : first->rows;
    CheckFrameSize(file.Path(), screenWidth, screenHeight);
    const auto width = static_cast<long>(screenWidth);
    const auto height = static_cast<long>(screenHeight);
    // RGBA canvas; it starts fully transparent, as a viewer shows it.
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(width) * height * 4, 0);
    std::vector<std::uint8_t> saved;
    const Image* previous = nullptr;
    TMagickException exception;
    for (int i = 0; i <= last; ++i)
    {
        const Image* frame = GetImageFromList(list, i);
        const long left = frame->page.x, top = frame->page.y;
        const long right = std::min(width, left + static_cast<long>(frame->columns));
        const long bottom = std::min(height, top + static_cast<long>(frame->rows));
        if (previous && DisposalOf(*previous) == unsigned{BackgroundDispose})
        {
            const long pl = std::max(0L, previous->page.x), pt = std::max(0L, previous->page.y);
            const long pr =
                std::min(width, previous->page.x + static_cast<long>(previous->columns));
            const long pb = std::min(height, previous->page.y + static_cast<long>(previous->rows));
            for (long y = pt; y < pb; ++y)
                for (long x = pl; x < pr; ++x)
                    std::fill_n(&canvas[(static_cast<std::size_t>(y) * width + x) * 4], 4, 0);
        }
        else if (previous && DisposalOf(*previous) == unsigned{PreviousDispose} && !saved.empty())
            canvas = saved;
        if (DisposalOf(*frame) == unsigned{PreviousDispose} && i < last)
            saved = canvas;
        else
            saved.clear();
        for (long y = std::max(0L, top); y < bottom; ++y)
        {
            const PixelPacket* p =
                AcquireImagePixels(frame, 0, y - top, frame->columns, 1, exception.Get());
            if (p == nullptr)
                file.Fail("GraphicsMagick cannot deliver its pixels: " + exception.Message());
            for (long x = std::max(0L, left); x < right; ++x)
            {
                const PixelPacket& px = p[x - left];
                const std::uint8_t alpha = frame->matte ? TMagickLibrary::Alpha(px.opacity) : 255;
                if (alpha == 0)
                    continue; // transparent pixels leave the canvas as it was
                std::uint8_t* c = &canvas[(static_cast<std::size_t>(y) * width + x) * 4];
                c[0] = TMagickLibrary::Byte(px.blue);
                c[1] = TMagickLibrary::Byte(px.green);
                c[2] = TMagickLibrary::Byte(px.red);
                c[3] = alpha;
            }
        }
        previous = frame;
    }
    CopyBgraCanvas(canvas.data(), static_cast<int>(width), static_cast<int>(height), bitmap);
}

} // namespace imaging
