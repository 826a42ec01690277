#include "ui/kit/TFonts.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace ui::kit
{

QStringList FamiliesFor(std::string_view designName)
{
    const QString name =
        QString::fromUtf8(designName.data(), static_cast<qsizetype>(designName.size()));
    if (name == QStringLiteral("微软雅黑") ||
        name.compare("Microsoft YaHei", Qt::CaseInsensitive) == 0)
        return {"Microsoft YaHei", "WenQuanYi Micro Hei", "Noto Sans CJK SC", "Source Han Sans SC"};
    if (name == QStringLiteral("宋体") || name.compare("SimSun", Qt::CaseInsensitive) == 0)
        return {"SimSun", "Noto Serif CJK SC", "AR PL UMing CN", "WenQuanYi Micro Hei"};
    if (name.compare("Tahoma", Qt::CaseInsensitive) == 0)
        return {"Tahoma", "DejaVu Sans", "Liberation Sans", "WenQuanYi Micro Hei"};
    if (name.compare("Times-Roman", Qt::CaseInsensitive) == 0 ||
        name.compare("Times New Roman", Qt::CaseInsensitive) == 0)
        return {"Times", "Nimbus Roman", "Liberation Serif"};
    // Any other family named by a language file: itself, then a font with Chinese characters.
    return {name, "WenQuanYi Micro Hei"};
}

void SetDesignFamily(QFont& font, std::string_view designName)
{
    const QStringList families = FamiliesFor(designName);
    font.setFamily(families.front());
    font.setFamilies(families);
}

QFont FontWithPixelSize(std::string_view designName, int pixelSize)
{
    QFont font;
    SetDesignFamily(font, designName);
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

namespace
{

// Cell height over em height of the design's own fonts. The families that stand in for them on
// Linux have other proportions (WenQuanYi Micro Hei about 1.17 against Microsoft YaHei's 1.32):
// measured on the stand-in, a cell height would give characters up to an eighth larger than the
// layout was drawn for, and texts would overflow their places.
double DesignCellRatio(std::string_view designName)
{
    const QString name =
        QString::fromUtf8(designName.data(), static_cast<qsizetype>(designName.size()));
    if (name == QStringLiteral("微软雅黑") ||
        name.compare("Microsoft YaHei", Qt::CaseInsensitive) == 0)
        return 1.32;
    if (name == QStringLiteral("宋体") || name.compare("SimSun", Qt::CaseInsensitive) == 0)
        return 1.0;
    if (name.compare("Tahoma", Qt::CaseInsensitive) == 0)
        return 1.207;
    return 0;
}

} // namespace

int PixelSizeForCellHeight(std::string_view designName, int cellHeight)
{
    const double ratio = DesignCellRatio(designName);
    if (ratio > 0)
        return std::max(1, static_cast<int>(std::lround(cellHeight / ratio)));
    QFont font;
    SetDesignFamily(font, designName);
    return PixelSizeForCellHeight(font, cellHeight);
}

int PixelSizeForCellHeight(const QFont& font, int cellHeight)
{
    // Measured once at a reference size: the cell of a font grows in proportion to its em.
    constexpr int kReference = 100;
    QFont probe = font;
    probe.setPixelSize(kReference);
    const QFontMetricsF metrics(probe);
    const double cell = metrics.ascent() + metrics.descent();
    if (cell <= 0)
        return std::max(1, cellHeight);
    return std::max(1, static_cast<int>(std::lround(cellHeight * kReference / cell)));
}

QFont FontWithCellHeight(std::string_view designName, int cellHeight)
{
    QFont font;
    SetDesignFamily(font, designName);
    font.setPixelSize(PixelSizeForCellHeight(designName, cellHeight));
    return font;
}

} // namespace ui::kit
