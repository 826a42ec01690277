#pragma once

#include "imaging/TIEBitmap.h"
#include "imaging/TLongTailFile.h"

#include <magick/api.h>

namespace imaging
{

// An animation's frames composed on its logical screen, as a viewer shows them.
class TMagickAnimation
{
public:
    // Composes frames 0 .. last of the list on the screen the way a viewer shows frame
    // `last`: each frame's disposal is applied before the next one is drawn.
    static void Compose(const TLongTailFile& file, const Image* list, int last, TIEBitmap& bitmap);
    // A frame's disposal: the three disposal bits of its GIF control block.
    static unsigned DisposalOf(const Image& frame);
};

} // namespace imaging
