#include "imaging/IPictureReader.h"
#include "imaging/THeifReader.h"
#include "imaging/TMagickReader.h"
#include "imaging/TOpenJpegReader.h"
#include "imaging/TPsdReader.h"
#include "imaging/TRawReader.h"
#include "imaging/TWebpReader.h"

namespace imaging
{

// Readers with a certain signature come first; GraphicsMagick's share includes Targa and WBMP,
// which have none and are recognised by their headers' plausibility, so it is asked last.
std::vector<std::unique_ptr<IPictureReader>> MakeLongTailReaders()
{
    std::vector<std::unique_ptr<IPictureReader>> readers;
    readers.push_back(std::make_unique<TOpenJpegReader>());
    readers.push_back(std::make_unique<TPsdReader>());
    readers.push_back(std::make_unique<TWebpReader>());
    readers.push_back(std::make_unique<THeifReader>());
    readers.push_back(std::make_unique<TRawReader>());
    readers.push_back(std::make_unique<TMagickReader>());
    return readers;
}

} // namespace imaging
