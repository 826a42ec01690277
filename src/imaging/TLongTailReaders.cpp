#include "imaging/IPictureReader.h"

namespace imaging
{

std::vector<std::unique_ptr<IPictureReader>> MakeLongTailReaders()
{
    return {};
}

} // namespace imaging
