#pragma once

#include <cstdint>

namespace imaging
{

// CMYK to the screen's colours. Each argument is the share of light an ink lets through
// (255: no ink, 0: full ink), which is how Adobe's files store CMYK; a colour channel is the
// light its ink lets through times the light the black ink lets through, rounded to the
// nearest level.
struct TInkToLight
{
    static std::uint8_t Channel(unsigned colourLight, unsigned blackLight)
    {
        return static_cast<std::uint8_t>((colourLight * blackLight + 127) / 255);
    }

    // One pixel, written as blue, green, red.
    static void ToBgr(unsigned cyanLight, unsigned magentaLight, unsigned yellowLight,
                      unsigned blackLight, std::uint8_t* bgr)
    {
        bgr[0] = Channel(yellowLight, blackLight);
        bgr[1] = Channel(magentaLight, blackLight);
        bgr[2] = Channel(cyanLight, blackLight);
    }
};

} // namespace imaging
