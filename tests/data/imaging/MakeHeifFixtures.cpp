// Writes the HEIF fixtures of the HEIF reader tests (the *.heic files beside this one).
// They are committed because the HEVC encoder (x265) leaks memory on every use, which the
// sanitizer build of the tests would report.
//
//   g++ -std=c++20 MakeHeifFixtures.cpp $(pkg-config --cflags --libs libheif) -o make-heif
//   ./make-heif .
//
// Every picture is 64 x 32 unless said otherwise: the left half one colour, the right half
// another, stored at quality 90.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <libheif/heif.h>

namespace
{

struct TPicture
{
    int width = 64;
    int height = 32;
    std::uint8_t left[3] = {230, 20, 20};  // red
    std::uint8_t right[3] = {20, 20, 230}; // blue
    bool transparentLeft = false;
    heif_orientation orientation = heif_orientation_normal;
};

bool Write(const std::string& path, const std::vector<TPicture>& pictures)
{
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code)
        return false;
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_encoder_set_parameter(encoder, "x265:log-level", "none");
    for (const TPicture& p : pictures)
    {
        const bool alpha = p.transparentLeft;
        heif_image* image = nullptr;
        heif_image_create(p.width, p.height, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          &image);
        heif_image_add_plane(image, heif_channel_interleaved, p.width, p.height, 8);
        int stride = 0;
        std::uint8_t* pixels = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
            {
                const bool isLeft = x < p.width / 2;
                std::uint8_t* px = pixels + y * stride + x * (alpha ? 4 : 3);
                for (int c = 0; c < 3; ++c)
                    px[c] = isLeft ? p.left[c] : p.right[c];
                if (alpha)
                    px[3] = isLeft ? 0 : 255;
            }
        heif_encoding_options* options = heif_encoding_options_alloc();
        options->image_orientation = p.orientation;
        const heif_error error =
            heif_context_encode_image(context, image, encoder, options, nullptr);
        heif_encoding_options_free(options);
        heif_image_release(image);
        if (error.code)
            return false;
    }
    heif_encoder_release(encoder);
    const bool ok = heif_context_write_to_file(context, path.c_str()).code == heif_error_Ok;
    heif_context_free(context);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string dir = argc > 1 ? std::string(argv[1]) + "/" : std::string();
    TPicture alpha;
    alpha.transparentLeft = true;
    TPicture green;
    green.width = 32;
    green.height = 48;
    for (int c = 0; c < 3; ++c)
        green.left[c] = green.right[c] = c == 1 ? 200 : 20;
    auto turned = [](heif_orientation o)
    {
        TPicture p;
        p.orientation = o;
        return p;
    };
    const bool ok =
        Write(dir + "heif-halves.heic", {TPicture{}}) && Write(dir + "heif-alpha.heic", {alpha}) &&
        Write(dir + "heif-two-pictures.heic", {TPicture{}, green}) &&
        Write(dir + "heif-mirrored.heic", {turned(heif_orientation_flip_horizontally)}) &&
        Write(dir + "heif-quarter-clockwise.heic", {turned(heif_orientation_rotate_90_cw)}) &&
        Write(dir + "heif-quarter-counter-clockwise.heic",
              {turned(heif_orientation_rotate_270_cw)});
    if (!ok)
        std::fprintf(stderr, "writing the fixtures failed\n");
    return ok ? 0 : 1;
}
