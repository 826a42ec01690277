/*
 * Decodes JPEG bytes to red, green, blue rows with libjpeg's own decoder, for checking encoder
 * output. A fatal libjpeg error formats its message and longjmps back to DecodeInto, which then
 * returns false. Either way DecodeWithLibjpeg destroys the decompressor, and on failure it reports
 * the message.
 */
#include "TJpegOracle.h"

#include <csetjmp>
#include <cstdio>

#include <gtest/gtest.h>
#include <jpeglib.h>

namespace testsupport
{

namespace
{

// libjpeg's error exit jumps back to DecodeInto, which only calls into libjpeg.
struct TDecodeError
{
    // The manager must be the first member: cinfo->err points at it and is cast back to the whole
    // struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void DecodeErrorExit(j_common_ptr cinfo)
{
    auto* error = reinterpret_cast<TDecodeError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    std::longjmp(error->jump, 1);
}

bool DecodeInto(const std::vector<std::uint8_t>& jpeg, jpeg_decompress_struct* cinfo,
                TDecodedJpeg* out)
{
    auto* error = reinterpret_cast<TDecodeError*>(cinfo->err);
    // setjmp returns nonzero only when DecodeErrorExit jumps back here, and DecodeInto then
    // reports failure.
    if (setjmp(error->jump) != 0)
        return false;
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(cinfo, TRUE);
    // Asks for RGB output whatever colour space the file stores.
    cinfo->out_color_space = JCS_RGB;
    jpeg_start_decompress(cinfo);
    out->width = static_cast<int>(cinfo->output_width);
    out->height = static_cast<int>(cinfo->output_height);
    out->rgb.resize(static_cast<std::size_t>(out->width) * out->height * 3);
    while (cinfo->output_scanline < cinfo->output_height)
    {
        // Each scanline is written straight into its row of rgb, one line per call.
        JSAMPROW row = out->rgb.data() + static_cast<std::size_t>(cinfo->output_scanline) *
                                             static_cast<std::size_t>(out->width) * 3;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

} // namespace

TDecodedJpeg DecodeWithLibjpeg(const std::vector<std::uint8_t>& jpeg)
{
    jpeg_decompress_struct cinfo{};
    TDecodeError error{};
    // The error manager is set before jpeg_create_decompress, which needs cinfo.err in place.
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = DecodeErrorExit;
    TDecodedJpeg decoded;
    const bool ok = DecodeInto(jpeg, &cinfo, &decoded);
    // Destroyed on both paths, including after a jump out of a half-finished decode.
    jpeg_destroy_decompress(&cinfo);
    if (!ok)
    {
        ADD_FAILURE() << "libjpeg could not decode the data: " << error.message;
        return {};
    }
    return decoded;
}

} // namespace testsupport
