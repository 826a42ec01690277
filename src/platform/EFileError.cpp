#include "platform/EFileError.h"

#include <cerrno>

namespace platform
{

bool EFileError::IsResourceError(int systemError)
{
    switch (systemError)
    {
    case EMFILE: // this process has no descriptor left
    case ENFILE: // the system has none left
    case ENOSPC:
    case EDQUOT:
    case EFBIG: // the file-size limit of the process
    case ENOMEM:
    case EIO:
        return true;
    default:
        return false;
    }
}

} // namespace platform
