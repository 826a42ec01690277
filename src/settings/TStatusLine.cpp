#include "settings/TStatusLine.h"

#include "settings/TMessageTable.h"
#include "settings/TTextTools.h"

namespace settings
{

std::string StatusLineText(const TMessageTable& messages, int pictureCount, bool singularFile)
{
    std::string text =
        TTextTools::ReplaceText(messages.Text("MS_Total"), "%1", std::to_string(pictureCount));
    if (singularFile && pictureCount == 1)
    {
        // Only the first occurrence, and only the word as written in lower case.
        const std::size_t at = text.find("files");
        if (at != std::string::npos)
            text.erase(at + 4, 1);
    }
    text += ' ';
    text += messages.Text(pictureCount > 0 ? "MS_Tip2" : "MS_Tip1");
    return text;
}

} // namespace settings
