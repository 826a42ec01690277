#include "imaging/TMagickReader.h"

#include "imaging/TDicomWalk.h"
#include "imaging/TLongTailFile.h"
#include "imaging/TMagickAnimation.h"
#include "imaging/TMagickFormat.h"
#include "imaging/TMagickLibrary.h"

#include <algorithm>
#include <string>

namespace imaging
{

namespace
{

// Frames of the file within the budget, from its pinged frame list.
int FramesOf(const TLongTailFile& file, const TMagickFormat& format, Image* pinged)
{
    if (format.id == TMagickFormat::kDicom)
    {
        const int frames = TDicomWalk(file.Bytes()).NumberOfFrames();
        if (frames > 0)
            return std::min(frames, kMaxFrames);
    }
    return TMagickLibrary::ListedFrames(pinged);
}

// Every frame the file holds, those beyond the budget too, where the file tells it without
// decoding them; the pinged count otherwise.
int TotalFramesOf(const TLongTailFile& file, const TMagickFormat& format, Image* pinged)
{
    const int pingedFrames = TMagickLibrary::ListedFrames(pinged);
    switch (format.id)
    {
    case TMagickFormat::kDicom:
        if (const int frames = TDicomWalk(file.Bytes()).NumberOfFrames(); frames > 0)
            return std::min(frames, kMaxCountedFrames);
        return pingedFrames;
    case TMagickFormat::kGif:
        return pingedFrames < kMaxFrames
                   ? pingedFrames
                   : std::max(pingedFrames, TMagickFormat::CountGifImages(file.Bytes()));
    case TMagickFormat::kIco:
    case TMagickFormat::kCur:
        // The directory's count; the ping already shows every image below the budget.
        return pingedFrames < kMaxFrames
                   ? pingedFrames
                   : std::max(pingedFrames,
                              static_cast<int>(TMagickFormat::IconDirectoryCount(file.Head())));
    default:
        return pingedFrames;
    }
}

const TMagickFormat& Identify(const TLongTailFile& file)
{
    const TMagickFormat* format = TMagickFormat::Sniff(file.Head(), file.Size());
    if (format == nullptr)
        file.Fail("Not a picture format that GraphicsMagick reads here.");
    return *format;
}

} // namespace

TMagickReader::TMagickReader()
{
    TMagickLibrary::Start();
}

std::vector<int> TMagickReader::FormatIds() const
{
    return {TMagickFormat::kGif, TMagickFormat::kPcx,  TMagickFormat::kBmp, TMagickFormat::kIco,
            TMagickFormat::kCur, TMagickFormat::kTga,  TMagickFormat::kPnm, TMagickFormat::kWbmp,
            TMagickFormat::kDcx, TMagickFormat::kDicom};
}

bool TMagickReader::Sniff(std::span<const std::uint8_t> head, std::uint64_t fileSize) const
{
    return TMagickFormat::Sniff(head, fileSize) != nullptr;
}

const char* TMagickReader::CoderFor(std::span<const std::uint8_t> head, std::uint64_t fileSize)
{
    const TMagickFormat* format = TMagickFormat::Sniff(head, fileSize);
    return format ? format->coder : nullptr;
}

int TMagickReader::FrameCount(const std::filesystem::path& path) const
{
    const TLongTailFile file(path);
    const TMagickFormat& format = Identify(file);
    const TMagickImagePtr list =
        TMagickLibrary::LoadFrames(file, format, /*ping=*/true, 0, kMaxFrames);
    return TotalFramesOf(file, format, list.get());
}

TReadResult TMagickReader::ReadFrame(const std::filesystem::path& path, const TReadRequest& request,
                                     TIEBitmap& bitmap) const
{
    const TLongTailFile file(path);
    const TMagickFormat& format = Identify(file);
    const int k = request.frame;
    if (k < 0 || k >= kMaxFrames)
        file.Fail("Frame " + std::to_string(k) + " is not read (frames 0 to " +
                  std::to_string(kMaxFrames - 1) + " are).");
    // Sizes come from the headers first, so no frame above the budget is ever decoded.
    {
        const TMagickImagePtr pinged = TMagickLibrary::LoadFrames(
            file, format, /*ping=*/true, 0, static_cast<unsigned long>(k) + 1);
        CheckFrameIndex(path, k, FramesOf(file, format, pinged.get()));
        // The ping of a DICOM file lists only its first frame; all its frames share one size.
        const int last = std::min(k, TMagickLibrary::ListedFrames(pinged.get()) - 1);
        // An animation's frames up to k are all decoded at once: together they must stay
        // within the decoding budget, as one frame must.
        std::uint64_t heldBytes = 0;
        for (int i = format.animated ? 0 : last; i <= last; ++i)
        {
            const Image* frame = GetImageFromList(pinged.get(), i);
            CheckFrameSize(path, frame->columns, frame->rows, kMagickPixelBits);
            heldBytes += std::uint64_t{frame->columns} * frame->rows * (kMagickPixelBits / 8);
            if (heldBytes > kMaxDecodedBytes)
                file.Fail("The animation's frames up to frame " + std::to_string(k) +
                          " are larger than the " + std::to_string(kMaxDecodedBytes >> 20) +
                          " MiB their decoding may take.");
            const std::uint64_t most = format.MaxPixelsPerByte();
            if (most != 0 && std::uint64_t{frame->columns} * frame->rows > file.Size() * most)
                file.Fail("The frame is larger than the file's data can hold.");
            if (format.animated)
            {
                const unsigned long screenWidth = frame->page.width ? frame->page.width : 1;
                const unsigned long screenHeight = frame->page.height ? frame->page.height : 1;
                CheckFrameSize(path, screenWidth, screenHeight);
                // The frames are composed on the screen: one far larger than the file's data
                // could ever paint is weighed like a frame, before its pixels are set aside.
                if (most != 0 && std::uint64_t{screenWidth} * screenHeight > file.Size() * most)
                    file.Fail("The animation's screen is larger than the file's data can hold.");
            }
        }
    }
    // An animation needs every frame up to k; other formats only frame k.
    const unsigned long first = format.animated ? 0 : static_cast<unsigned long>(k);
    const unsigned long count = format.animated ? static_cast<unsigned long>(k) + 1 : 1;
    const TMagickImagePtr list =
        TMagickLibrary::LoadFrames(file, format, /*ping=*/false, first, count);
    const auto length = static_cast<long>(GetImageListLength(list.get()));
    // Coders differ in how they honour the requested range: some return only frame k, some
    // every frame up to k or all of them. The scene number tells which is which.
    long wanted = -1;
    for (long i = 0; i < length && wanted < 0; ++i)
        if (GetImageFromList(list.get(), i)->scene == static_cast<unsigned long>(k))
            wanted = i;
    if (wanted < 0)
        wanted = format.animated ? k : (length == 1 ? 0 : k);
    if (wanted >= length)
        file.Fail("GraphicsMagick could not decode frame " + std::to_string(k) + ".");
    TIEBitmap result;
    if (format.animated)
        TMagickAnimation::Compose(file, list.get(), static_cast<int>(wanted), result);
    else
    {
        Image* frame = GetImageFromList(list.get(), wanted);
        CheckFrameSize(path, frame->columns, frame->rows, kMagickPixelBits);
        const bool bilevel =
            format.bilevel || (format.twoColour && TMagickLibrary::IsBlackAndWhitePalette(*frame));
        TMagickLibrary::CopyFrame(file, *frame, bilevel, format.AlphaIsTheFiles(file.Head()),
                                  result);
    }
    bitmap.Swap(result);
    return {bitmap.Width(), bitmap.Height()};
}

} // namespace imaging
