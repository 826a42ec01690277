/*
 * Turns the INPUT arguments into page items, in argument order. Each argument is tried in turn as
 * an existing folder, then as an existing file, then as "name[N]" naming one frame of a file. An
 * argument that is none of these is reported as missing, with the system's own reason when there
 * is one. Folders are listed through convert::PicturesInFolder, and each file's frames are counted
 * with imaging::CountFramesAndTotal so that every readable frame gets its own item. Each item
 * carries the rotation that was in force for its argument. The first bad argument throws
 * EUsageError, so no partial list is returned.
 */
#include "cli/TCliInputs.h"

#include "convert/TFolderScan.h"
#include "imaging/TFormatRegistry.h"
#include "platform/TAscii.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cstring>
#include <string>
#include <system_error>

namespace cli
{

namespace
{

namespace fs = std::filesystem;

bool IsRegularFile(const fs::path& path)
{
    // The error_code overload makes a path that cannot be examined count as "not a regular file"
    // instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// One item per frame of the file, as the list adds it; frames beyond those the picture library
// reads are named in a warning. A file whose frames cannot be counted gives one item; reading
// it then tells what is wrong.
void AddPictureFile(const fs::path& path, int rotation, std::vector<convert::TPictureItem>& items,
                    std::vector<std::string>* warnings)
{
    imaging::TFrameCount frames;
    try
    {
        frames = imaging::CountFramesAndTotal(path);
    }
    catch (const imaging::EImageError&)
    {
        // A file whose frames cannot be counted has its count reset here, and the next line still
        // gives it one item.
        frames = {};
    }
    // Every file yields at least frame 0, even when the count says it has no readable frame.
    frames.readable = std::max(1, frames.readable);
    // For example, with total 5 and readable 3 the warning reads "frames 3 to 4 are left out."
    if (frames.LeftOut() > 0 && warnings)
        warnings->push_back(path.string() + " holds " + std::to_string(frames.total) +
                            " frames; frames " + std::to_string(frames.readable) + " to " +
                            std::to_string(frames.total - 1) + " are left out.");
    for (int frame = 0; frame < frames.readable; ++frame)
        items.push_back({path, frame, rotation, 0, 0});
}

// "name[N]" split into the name and N; false when the text has no such ending.
bool SplitFrameSuffix(const std::string& text, std::string& name, int& frame)
{
    // The shortest text that can match is four characters, as in "a[0]".
    if (text.size() < 4 || text.back() != ']')
        return false;
    const std::size_t open = text.rfind('[');
    // This rejects a bracket with no name before it, such as "[1]". It also rejects one with
    // nothing between the brackets: for "ab[]", open is 2 and the size is 4, and 4 > 3 gives
    // false.
    if (open == std::string::npos || open == 0 || open + 2 > text.size() - 1)
        return false;
    const char* first = text.data() + open + 1;
    const char* last = text.data() + text.size() - 1;
    // The number must fill the brackets exactly, so "x[1a]" fails on end != last. from_chars takes
    // a leading '-', so frame < 0 rejects "x[-1]"; it takes no '+', so "x[+1]" fails.
    const auto [end, ec] = std::from_chars(first, last, frame);
    if (ec != std::errc() || end != last || frame < 0)
        return false;
    name = text.substr(0, open);
    return true;
}

} // namespace

std::vector<fs::path> PicturesInFolder(const fs::path& folder)
{
    try
    {
        return convert::PicturesInFolder(folder);
    }
    catch (const convert::EFolderScanError& error)
    {
        // A folder that cannot be scanned becomes a usage error with the scan's own message.
        throw EUsageError(error.what());
    }
}

std::vector<convert::TPictureItem> ExpandInputs(const std::vector<TCliInput>& inputs,
                                                std::vector<std::string>* warnings)
{
    std::vector<convert::TPictureItem> items;
    for (const TCliInput& input : inputs)
    {
        const fs::path path = input.argument;
        std::error_code ec;
        // The error_code form does not throw. A failure is kept in ec for the message at the end,
        // and the path then counts as neither a folder nor an existing file.
        const fs::file_status status = fs::status(path, ec);
        if (fs::is_directory(status))
        {
            for (const fs::path& picture : PicturesInFolder(path))
                AddPictureFile(picture, input.rotation, items, warnings);
            continue;
        }
        // An existing path is taken literally, so a file really named "a.png[1]" is read whole and
        // its name is not split.
        if (fs::exists(status))
        {
            if (!fs::is_regular_file(status))
                throw EUsageError(input.argument + " is not a file or a folder.");
            if (!imaging::HasAcceptedExtension(path))
                throw EUsageError(input.argument +
                                  " does not have the extension of a picture format that "
                                  "velmora-cli reads.");
            AddPictureFile(path, input.rotation, items, warnings);
            continue;
        }
        std::string name;
        int frame = 0;
        // The suffix form applies only when the part before the brackets is itself a regular file.
        if (SplitFrameSuffix(input.argument, name, frame) && IsRegularFile(name))
        {
            if (!imaging::HasAcceptedExtension(name))
                throw EUsageError(name + " does not have the extension of a picture format that "
                                         "velmora-cli reads.");
            // Zero means "unknown", and both checks below are skipped for it.
            imaging::TFrameCount frames{0, 0};
            try
            {
                frames = imaging::CountFramesAndTotal(name);
            }
            catch (const imaging::EImageError&)
            {
                frames = {0, 0}; // unknown: reading the frame tells
            }
            // With 3 frames in total, a request for frame 3 fails here: frames count from 0.
            if (frames.total > 0 && frame >= frames.total)
                throw EUsageError(name + " has " + std::to_string(frames.total) + " frame" +
                                  (frames.total == 1 ? "" : "s") + "; there is no frame " +
                                  std::to_string(frame) + " (frames count from 0).");
            // The frame exists in the file but lies past what the picture library reads.
            if (frames.readable > 0 && frame >= frames.readable)
                throw EUsageError("Frame " + std::to_string(frame) + " of " + name +
                                  " lies beyond the first " + std::to_string(frames.readable) +
                                  " frames, which are all that are read.");
            items.push_back({name, frame, input.rotation, 0, 0});
            continue;
        }
        // The system's own reason when it is not simply missing ("File name too long",
        // "Permission denied").
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
            throw EUsageError(input.argument + ": " + ec.message() + ".");
        // Reached when the path is missing, or when ec is one of the two "missing" codes.
        throw EUsageError(input.argument + ": no such file or folder.");
    }
    return items;
}

} // namespace cli
