#include "imaging/IPictureReader.h"
#include "imaging/TMagickReader.h"

namespace imaging
{

std::vector<std::unique_ptr<IPictureReader>> MakeLongTailReaders()
{
    std::vector<std::unique_ptr<IPictureReader>> readers;
    readers.push_back(std::make_unique<TMagickReader>());
    return readers;
}

} // namespace imaging
