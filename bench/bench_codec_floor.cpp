// The codec floor the conversion is measured against: for every JPEG named on the command
// line, decode it at half scale with libjpeg and encode the result at quality 80 (4:2:0) into
// memory. Prints the CPU milliseconds per picture.
//
//   bench_codec_floor FILE.jpg...

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace
{

struct TFileCloser
{
    // The deleter closes the file when the unique_ptr leaves scope, on every return path.
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool DecodeHalfEncode(const char* path, std::size_t& encodedBytes)
{
    // False is returned only when the file cannot be opened. A libjpeg error goes through
    // jpeg_std_error, whose default error_exit ends the process.
    std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(path, "rb"));
    if (!file)
        return false;
    jpeg_decompress_struct in{};
    jpeg_error_mgr inErrors{};
    in.err = jpeg_std_error(&inErrors);
    jpeg_create_decompress(&in);
    jpeg_stdio_src(&in, file.get());
    jpeg_read_header(&in, TRUE);
    in.scale_num = 1;
    // A 1/2 scale makes libjpeg produce half the width and height during decoding. For example,
    // 4000 x 3000 decodes to 2000 x 1500.
    in.scale_denom = 2;
    in.out_color_space = JCS_RGB;
    jpeg_start_decompress(&in);
    // Each RGB pixel takes three bytes.
    const std::size_t rowBytes = static_cast<std::size_t>(in.output_width) * 3;
    std::vector<std::uint8_t> pixels(rowBytes * in.output_height);
    while (in.output_scanline < in.output_height)
    {
        JSAMPROW row = pixels.data() + rowBytes * in.output_scanline;
        jpeg_read_scanlines(&in, &row, 1);
    }
    // The output size is copied out before jpeg_destroy_decompress releases the decoder's state.
    const JDIMENSION width = in.output_width;
    const JDIMENSION height = in.output_height;
    jpeg_finish_decompress(&in);
    jpeg_destroy_decompress(&in);

    jpeg_compress_struct out{};
    jpeg_error_mgr outErrors{};
    out.err = jpeg_std_error(&outErrors);
    jpeg_create_compress(&out);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&out, &buffer, &size);
    out.image_width = width;
    out.image_height = height;
    out.input_components = 3;
    out.in_color_space = JCS_RGB;
    jpeg_set_defaults(&out);
    // TRUE limits the quantisation values to baseline. jpeg_set_defaults has already chosen the
    // 2x2 chroma subsampling for RGB input.
    jpeg_set_quality(&out, 80, TRUE);
    jpeg_start_compress(&out, TRUE);
    while (out.next_scanline < out.image_height)
    {
        JSAMPROW row = pixels.data() + rowBytes * out.next_scanline;
        jpeg_write_scanlines(&out, &row, 1);
    }
    jpeg_finish_compress(&out);
    jpeg_destroy_compress(&out);
    // encodedBytes adds up the encoded size over all calls.
    encodedBytes += size;
    std::free(buffer);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s FILE.jpg...\n", argv[0]);
        return 1;
    }
    std::size_t bytes = 0;
    // std::clock measures the CPU time of the process, not wall time.
    const std::clock_t start = std::clock();
    for (int i = 1; i < argc; ++i)
        if (!DecodeHalfEncode(argv[i], bytes))
        {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
            return 1;
        }
    const double cpuMs = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    // The total is divided by the number of files named, argc - 1.
    std::printf("%.1f\n", cpuMs / (argc - 1));
    return 0;
}
