#include "pdf/TJpegEncoder.h"

#include "imaging/TIEBitmap.h"
#include "pdf/EPdfError.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

namespace pdf
{

namespace
{

// libjpeg reports errors through error_exit, which must not return. Ours jumps back to the
// setjmp of RunGuarded; the C++ code around it then throws. No C++ frame with live objects
// lies between the two.
struct TJpegErrorManager
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void JpegErrorExit(j_common_ptr cinfo)
{
    auto* error = reinterpret_cast<TJpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    std::longjmp(error->jump, 1);
}

extern "C" void JpegOutputMessage(j_common_ptr /*cinfo*/)
{
    // Warnings are not printed.
}

// Collects the compressed bytes in a vector, a block at a time.
struct TJpegDestination
{
    jpeg_destination_mgr manager;
    std::vector<std::uint8_t>* out;
    JOCTET buffer[16384];
};

extern "C" void JpegInitDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<TJpegDestination*>(cinfo->dest);
    dest->manager.next_output_byte = dest->buffer;
    dest->manager.free_in_buffer = sizeof dest->buffer;
}

bool AppendBlock(TJpegDestination* dest, std::size_t count)
{
    try
    {
        dest->out->insert(dest->out->end(), dest->buffer, dest->buffer + count);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

extern "C" boolean JpegEmptyOutputBuffer(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<TJpegDestination*>(cinfo->dest);
    if (!AppendBlock(dest, sizeof dest->buffer))
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    dest->manager.next_output_byte = dest->buffer;
    dest->manager.free_in_buffer = sizeof dest->buffer;
    return TRUE;
}

extern "C" void JpegTermDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<TJpegDestination*>(cinfo->dest);
    if (!AppendBlock(dest, sizeof dest->buffer - dest->manager.free_in_buffer))
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
}

// The steps of one encoding, each a plain call into libjpeg without C++ objects of its own.
struct TJpegJob
{
    jpeg_compress_struct cinfo;
    TJpegErrorManager error;
    TJpegDestination destination;
    JSAMPROW row;
};

void StepStart(TJpegJob* job)
{
    jpeg_compress_struct* c = &job->cinfo;
    c->in_color_space = JCS_RGB;
    c->input_components = 3;
    jpeg_set_defaults(c);
    jpeg_set_colorspace(c, JCS_YCbCr);
    jpeg_set_quality(c, TJpegEncoder::kQuality, /*force_baseline=*/TRUE);
    c->comp_info[0].h_samp_factor = 2;
    c->comp_info[0].v_samp_factor = 2;
    c->comp_info[1].h_samp_factor = 1;
    c->comp_info[1].v_samp_factor = 1;
    c->comp_info[2].h_samp_factor = 1;
    c->comp_info[2].v_samp_factor = 1;
    c->dct_method = JDCT_ISLOW;
    c->optimize_coding = FALSE;
    c->arith_code = FALSE;
    c->write_JFIF_header = TRUE;
    c->write_Adobe_marker = FALSE;
    c->density_unit = 1; // dots per inch; the PDF ignores it
    c->X_density = 72;
    c->Y_density = 72;
    jpeg_start_compress(c, /*write_all_tables=*/TRUE);
}

void StepWriteRow(TJpegJob* job)
{
    jpeg_write_scanlines(&job->cinfo, &job->row, 1);
}

void StepFinish(TJpegJob* job)
{
    jpeg_finish_compress(&job->cinfo);
}

// The one place that sets the jump target: runs a step and tells whether it got through.
bool RunGuarded(TJpegJob* job, void (*step)(TJpegJob*))
{
    if (setjmp(job->error.jump) != 0)
        return false;
    step(job);
    return true;
}

// Destroys the libjpeg state when the encoding ends, also by an exception.
struct TJpegJobCloser
{
    TJpegJob* job;
    ~TJpegJobCloser() { jpeg_destroy_compress(&job->cinfo); }
};

[[noreturn]] void ThrowJpegError(const TJpegJob& job)
{
    throw EPdfError(std::string("The picture could not be JPEG encoded: ") + job.error.message);
}

// One bitmap row as red, green, blue; with alpha each colour is laid over white.
void MakeRgbRow(const imaging::TIEBitmap& bitmap, int y, std::uint8_t* out)
{
    const std::uint8_t* bgr = bitmap.ScanLine(y);
    const int width = bitmap.Width();
    if (!bitmap.HasAlphaChannel())
    {
        for (int x = 0; x < width; ++x, bgr += 3, out += 3)
        {
            out[0] = bgr[2];
            out[1] = bgr[1];
            out[2] = bgr[0];
        }
        return;
    }
    const std::uint8_t* alpha = bitmap.AlphaScanLine(y);
    for (int x = 0; x < width; ++x, bgr += 3, out += 3)
    {
        const unsigned a = alpha[x];
        const unsigned white = 255u * (255u - a);
        out[0] = static_cast<std::uint8_t>((bgr[2] * a + white + 127u) / 255u);
        out[1] = static_cast<std::uint8_t>((bgr[1] * a + white + 127u) / 255u);
        out[2] = static_cast<std::uint8_t>((bgr[0] * a + white + 127u) / 255u);
    }
}

} // namespace

std::vector<std::uint8_t> TJpegEncoder::Encode(const imaging::TIEBitmap& bitmap)
{
    if (bitmap.PixelFormat() != imaging::TPixelFormat::Rgb24 || bitmap.IsEmpty())
        throw std::invalid_argument("JPEG encoding needs a non-empty 24-bit bitmap");

    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(bitmap.Width()) * 3);
    auto job = std::make_unique<TJpegJob>();
    job->cinfo.err = jpeg_std_error(&job->error.manager);
    job->error.manager.error_exit = JpegErrorExit;
    job->error.manager.output_message = JpegOutputMessage;
    job->error.message[0] = '\0';
    // jpeg_create_compress only fails on a library version mismatch or out of memory.
    if (!RunGuarded(job.get(), [](TJpegJob* j) { jpeg_create_compress(&j->cinfo); }))
        ThrowJpegError(*job);
    TJpegJobCloser closer{job.get()};

    job->destination.manager.init_destination = JpegInitDestination;
    job->destination.manager.empty_output_buffer = JpegEmptyOutputBuffer;
    job->destination.manager.term_destination = JpegTermDestination;
    job->destination.out = &out;
    job->cinfo.dest = &job->destination.manager;
    job->cinfo.image_width = static_cast<JDIMENSION>(bitmap.Width());
    job->cinfo.image_height = static_cast<JDIMENSION>(bitmap.Height());
    job->row = row.data();

    if (!RunGuarded(job.get(), StepStart))
        ThrowJpegError(*job);
    for (int y = 0; y < bitmap.Height(); ++y)
    {
        MakeRgbRow(bitmap, y, row.data());
        if (!RunGuarded(job.get(), StepWriteRow))
            ThrowJpegError(*job);
    }
    if (!RunGuarded(job.get(), StepFinish))
        ThrowJpegError(*job);
    return out;
}

} // namespace pdf
