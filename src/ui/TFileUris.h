#pragma once

#include <QByteArray>

#include <filesystem>
#include <vector>

class QMimeData;

namespace ui
{

// File lists that other programs hand over by drag-and-drop or through the clipboard. Only
// local file: addresses count; their percent-encoded bytes are decoded to the file name's
// own bytes, so names that are not UTF-8 arrive unchanged, and nothing is cut short.
class TFileUris
{
public:
    static constexpr const char* kUriListFormat = "text/uri-list";
    static constexpr const char* kGnomeCopiedFilesFormat = "x-special/gnome-copied-files";

    // The local paths of a text/uri-list body (lines of addresses, "#" lines are comments).
    static std::vector<std::filesystem::path> PathsFromUriList(const QByteArray& body);
    // The local paths of an x-special/gnome-copied-files body ("copy" or "cut", then one
    // address a line).
    static std::vector<std::filesystem::path> PathsFromGnomeCopiedFiles(const QByteArray& body);
    // The path of one file: address ("file:///a%20b" or "file://localhost/a"), or nothing
    // (an empty path) for any other address.
    static std::filesystem::path PathFromFileUri(const QByteArray& uri);

    // True when the data holds a file list in one of the two formats (picture data or plain
    // text is no file list).
    static bool HoldsFileList(const QMimeData* data);
    // The local paths of the file list the data holds, in the order given; the uri-list form
    // is preferred when both are there.
    static std::vector<std::filesystem::path> PathsFromMimeData(const QMimeData* data);
};

} // namespace ui
