#include "ui/TFileUris.h"

#include <QList>
#include <QMimeData>

namespace ui
{

namespace fs = std::filesystem;

namespace
{

// Every line that is a local file address; other lines ("copy", "cut", comments, addresses
// of other kinds) give nothing.
std::vector<fs::path> PathsFromLines(const QByteArray& body)
{
    std::vector<fs::path> paths;
    for (QByteArray line : body.split('\n'))
    {
        line = line.trimmed(); // also the "\r" of "\r\n" line ends
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        fs::path path = TFileUris::PathFromFileUri(line);
        if (!path.empty())
            paths.push_back(std::move(path));
    }
    return paths;
}

} // namespace

fs::path TFileUris::PathFromFileUri(const QByteArray& uri)
{
    if (!uri.toLower().startsWith("file:"))
        return {};
    QByteArray rest = uri.mid(5);
    if (rest.startsWith("//"))
    {
        rest = rest.mid(2);
        const qsizetype slash = rest.indexOf('/');
        if (slash < 0)
            return {};
        const QByteArray host = rest.left(slash);
        if (!host.isEmpty() && host.toLower() != "localhost")
            return {}; // a file on another machine
        rest = rest.mid(slash);
    }
    if (!rest.startsWith('/'))
        return {};
    // A query or fragment is no part of a local file name; a literal '#' or '?' in a name
    // arrives percent-encoded.
    const qsizetype end = rest.indexOf('?') >= 0 ? rest.indexOf('?') : rest.indexOf('#');
    if (end >= 0)
        rest.truncate(end);
    const QByteArray bytes = QByteArray::fromPercentEncoding(rest);
    if (bytes.contains('\0'))
        return {};
    return fs::path(bytes.toStdString());
}

std::vector<fs::path> TFileUris::PathsFromUriList(const QByteArray& body)
{
    return PathsFromLines(body);
}

std::vector<fs::path> TFileUris::PathsFromGnomeCopiedFiles(const QByteArray& body)
{
    return PathsFromLines(body);
}

bool TFileUris::HoldsFileList(const QMimeData* data)
{
    return data != nullptr &&
           (data->hasFormat(kUriListFormat) || data->hasFormat(kGnomeCopiedFilesFormat));
}

std::vector<fs::path> TFileUris::PathsFromMimeData(const QMimeData* data)
{
    if (data == nullptr)
        return {};
    if (data->hasFormat(kUriListFormat))
        return PathsFromUriList(data->data(kUriListFormat));
    if (data->hasFormat(kGnomeCopiedFilesFormat))
        return PathsFromGnomeCopiedFiles(data->data(kGnomeCopiedFilesFormat));
    return {};
}

} // namespace ui
