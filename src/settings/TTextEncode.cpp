#include "settings/TTextEncode.h"

#include "settings/TIconvText.h"

namespace settings
{

std::string TTextEncode::Utf8ToGb18030(std::string_view utf8)
{
    // A byte that is not well-formed UTF-8 is kept as it stands.
    return ConvertText("GB18030", "UTF-8", utf8, TBadByte::Keep);
}

} // namespace settings
