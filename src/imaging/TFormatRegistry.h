#pragma once

#include "imaging/IPictureReader.h"
#include "imaging/TIEBitmap.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace imaging
{

// One row of the picture-format table: the id, the description and the extensions (upper
// case, no dot) by which files of the format are recognised.
struct TPictureFormat
{
    int id = 0;
    const char* description = "";
    std::vector<std::string> extensions;
    bool inOpenDialog = false; // listed in the open dialog's filter when registered
};

// How many frames a file has, and how many of them are read: frames beyond kMaxFrames are
// left out, and a caller should say so.
struct TFrameCount
{
    int readable = 1; // frames 0 .. readable - 1 can be read
    int total = 1;    // frames the file holds (at least readable)
    int LeftOut() const { return total - readable; }
};

// The picture formats the program knows and the readers built in. A format counts as
// registered only when a reader really decodes it; a file is read by the first reader that
// recognises its content, whatever its extension. Every method may be called from several
// threads at once.
class TFormatRegistry
{
public:
    // Readers are tried in the given order.
    explicit TFormatRegistry(std::vector<std::unique_ptr<IPictureReader>> readers);

    // The registry of the program: JPEG, PNG and TIFF readers, then the long-tail readers.
    static const TFormatRegistry& Default();
    // Every row of the format table, registered or not, in id order.
    static const std::vector<TPictureFormat>& FormatTable();
    // True for the video extensions that are refused even where a reader could read them.
    static bool IsVideoExtension(std::string_view extension);

    bool IsFormatRegistered(int id) const;
    // The registered rows, in id order.
    std::vector<TPictureFormat> RegisteredFormats() const;
    // True when the extension (any case, with or without its dot) belongs to a registered
    // format and is not a video extension.
    bool IsAcceptedExtension(std::string_view extension) const;
    // True when the path's extension is accepted (the file need not exist).
    bool HasAcceptedExtension(const std::filesystem::path& path) const;
    // True when the file exists and its extension is accepted.
    bool IsAcceptedPictureFile(const std::filesystem::path& path) const;

    // The reader that recognises the file's content; throws EImageError when none does or
    // the file cannot be opened.
    const IPictureReader& ReaderFor(const std::filesystem::path& path) const;
    // Frames, pages or images in the file that can be read (at most kMaxFrames); throws
    // EImageError for a file that cannot be read.
    int CountFrames(const std::filesystem::path& path) const;
    // The frames that can be read and the frames the file holds; throws EImageError.
    TFrameCount CountFramesAndTotal(const std::filesystem::path& path) const;
    // The upright frame's full size from the file's header alone (the reader that recognises
    // the content decides how); nothing when the header does not tell it or the file cannot
    // be read. Never throws EImageError.
    std::optional<TReadResult> ProbeSize(const std::filesystem::path& path, int frame) const;
    // Reads one frame (0-based) at full size, upright; throws EImageError.
    TReadResult ReadPicture(const std::filesystem::path& path, int frame, TIEBitmap& bitmap) const;
    // Reads one frame fitted into maxWidth x maxHeight (shrunk, never enlarged, aspect kept);
    // the result gives the frame's full size. A thumbnail-sized box (at most
    // kMaxEmbeddedThumbnailBox each way) lets the reader use a picture's embedded thumbnail.
    // Throws EImageError.
    TReadResult ReadPictureReduced(const std::filesystem::path& path, int frame, int maxWidth,
                                   int maxHeight, TIEBitmap& bitmap) const;

    // One frame as the reader that recognises the file delivers it for the request: a reader
    // with a reduced decode may give a picture smaller than full size but never smaller than
    // the request's box needs; nothing is resampled here. The bitmap is left empty on failure.
    // Throws EImageError (also for a negative frame and a file that gives no picture).
    TReadResult ReadFrame(const std::filesystem::path& path, const TReadRequest& request,
                          TIEBitmap& bitmap) const;

    const std::vector<std::unique_ptr<IPictureReader>>& Readers() const { return m_readers; }

private:
    std::vector<std::unique_ptr<IPictureReader>> m_readers;
    std::vector<int> m_registeredIds;
};

// The same operations on TFormatRegistry::Default().
bool IsFormatRegistered(int id);
bool HasAcceptedExtension(const std::filesystem::path& path);
bool IsAcceptedPictureFile(const std::filesystem::path& path);
int CountFrames(const std::filesystem::path& path);
TFrameCount CountFramesAndTotal(const std::filesystem::path& path);
std::optional<TReadResult> ProbeSize(const std::filesystem::path& path, int frame);
TReadResult ReadPicture(const std::filesystem::path& path, int frame, TIEBitmap& bitmap);
TReadResult ReadPictureReduced(const std::filesystem::path& path, int frame, int maxWidth,
                               int maxHeight, TIEBitmap& bitmap);

} // namespace imaging
