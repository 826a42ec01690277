#pragma once

#include <QFont>
#include <QStringList>

#include <string_view>

namespace ui::kit
{

// The families to try for a font name of the design: the Windows names are kept first, then
// the families that stand in for them on a Linux desktop.
QStringList FamiliesFor(std::string_view designName);

// A font of the design name whose characters are pixelSize pixels high (em height).
QFont FontWithPixelSize(std::string_view designName, int pixelSize);

// A font of the design name whose cell (ascent plus descent, internal leading included) is
// cellHeight pixels high, as the positive font heights of the design give it.
QFont FontWithCellHeight(std::string_view designName, int cellHeight);

// The em height in pixels that gives the design font a cell of cellHeight pixels: by the design
// font's own proportions where they are known, so that texts keep the size the layout was
// drawn for whichever family stands in; else measured on the family found.
int PixelSizeForCellHeight(std::string_view designName, int cellHeight);
// The em height in pixels that gives the font's family a cell of cellHeight pixels.
int PixelSizeForCellHeight(const QFont& font, int cellHeight);

// Puts the family list of the design name on the font, keeping its size and style.
void SetDesignFamily(QFont& font, std::string_view designName);

} // namespace ui::kit
