#pragma once

#include "convert/PageGrid.h"
#include "convert/TPictureItem.h"
#include "pdf/TIEPDFBuilder.h"

#include <optional>

namespace convert
{

// The picture of an item kept as its file stands: when the item is the only frame of a JPEG
// file that PDF readers show as it stands (imaging::InspectEmbeddableJpeg), places it in cell
// k of the grid exactly as LoadCellPicture places the decoded picture and gives the file's
// bytes as the image, drawn turned by the file's orientation and the item's turn. Only the
// file's markers are read, no sample is decoded. Nothing, with the cell untouched, for any
// other file, for a file that cannot be read (the usual load reads it and reports it) and for
// a cell without room (the usual load leaves it empty). Errors other than an unreadable file
// (out of memory and the like) propagate.
std::optional<pdf::TEncodedImage> LoadKeptJpeg(PageGrid& grid, int k, const TPictureItem& item);

} // namespace convert
