// Exif metadata: the orientation parser on a segment and on a bare TIFF block, and the
// embedded-thumbnail finder, reached through a small JPEG that carries the input as its Exif
// segment and is read for a thumbnail box.
#include "FuzzSupport.h"

#include "imaging/TExifOrientation.h"
#include "imaging/TJpegReader.h"

#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace
{

// A 32 x 24 grey JPEG of the library's own making, without its start marker.
std::vector<std::uint8_t> PictureAfterStart()
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = 32;
    cinfo.image_height = 24;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(32, 128);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<std::uint8_t> bytes(out + 2, out + size);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    const int fromSegment = imaging::TExifOrientation::FromExifSegment(input);
    const int fromBlock = imaging::TExifOrientation::FromTiffBlock(input);
    if (fromSegment < 1 || fromSegment > 8 || fromBlock < 1 || fromBlock > 8)
        __builtin_trap();

    // The input as the body of an APP1 segment (whose length field allows 65533 bytes).
    static const std::vector<std::uint8_t> picture = PictureAfterStart();
    const std::size_t body = std::min<std::size_t>(size, 65533);
    std::vector<std::uint8_t> jpeg = {0xFF,
                                      0xD8,
                                      0xFF,
                                      0xE1,
                                      static_cast<std::uint8_t>((body + 2) >> 8),
                                      static_cast<std::uint8_t>(body + 2)};
    jpeg.insert(jpeg.end(), data, data + body);
    jpeg.insert(jpeg.end(), picture.begin(), picture.end());
    const std::filesystem::path& path = fuzz::InputAsFile(jpeg.data(), jpeg.size());
    static const imaging::TJpegReader reader;
    try
    {
        imaging::TIEBitmap bitmap;
        imaging::TReadRequest request{0, 40, 40, true};
        const imaging::TReadResult result = reader.ReadFrame(path, request, bitmap);
        // Upright, the picture is 32 x 24 or, turned, 24 x 32.
        if (!((result.fullWidth == 32 && result.fullHeight == 24) ||
              (result.fullWidth == 24 && result.fullHeight == 32)))
            __builtin_trap();
    }
    catch (const imaging::EImageError&)
    {
    }
    return 0;
}
