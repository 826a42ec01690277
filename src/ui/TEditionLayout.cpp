/*
 * Applies the edition's design to windows built in code, finding each control by object name under
 * the window. Fonts, places and sizes come from the edition's records. PixelSizeOfFont turns a
 * design size into the pixel size that QFontOf and the layouts use. ApplyWindowLayout resizes a
 * secondary window, keeps its centre, and places its controls. It then repaints its skin.
 * PreviewPlace picks a side of the main window for the preview, and LibraryOpenFilter builds the
 * open dialog's filter from the picture format registry.
 */
#include "ui/TEditionLayout.h"

#include "imaging/TFormatRegistry.h"
#include "ui/kit/TFonts.h"
#include "ui/kit/TSkin.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QResizeEvent>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

#include <cmath>

namespace ui
{
namespace
{

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Entries of a drop-down list drawn at one fixed height.
class TFixedHeightDelegate : public QStyledItemDelegate
{
public:
    TFixedHeightDelegate(int height, QObject* parent)
        : QStyledItemDelegate(parent), m_height(height)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize hint = QStyledItemDelegate::sizeHint(option, index);
        // Only the height is replaced; the width the style asks for is kept.
        hint.setHeight(m_height);
        return hint;
    }

private:
    int m_height;
};

} // namespace

void PlaceControl(QWidget* control, const TControlPlace& place)
{
    // A place without a positive width and height, such as 10,20,0,0, only moves the control and
    // lets adjustSize choose its size.
    if (place.width > 0 && place.height > 0)
        control->setGeometry(place.left, place.top, place.width, place.height);
    else
    {
        control->move(place.left, place.top);
        control->adjustSize();
    }
}

int PixelSizeOfFont(const settings::TDesignFont& designFont)
{
    // Example: 9 points give 9 × 96 / 72 = 12 pixels; 10.5 points give 14.
    if (designFont.unit == settings::TFontUnit::Points)
        return static_cast<int>(std::lround(designFont.size * 96.0 / 72.0));
    return kit::PixelSizeForCellHeight(designFont.name, designFont.size);
}

QFont QFontOf(const settings::TDesignFont& designFont)
{
    return kit::FontWithPixelSize(designFont.name, PixelSizeOfFont(designFont));
}

void ApplyControlFonts(QWidget* window, std::span<const TControlFont> fonts)
{
    for (const TControlFont& design : fonts)
    {
        auto* control = window->findChild<QWidget*>(FromUtf8(design.name));
        // A name the window lacks is skipped, so one font list can serve windows that differ in
        // their controls.
        if (!control)
            continue;
        QFont font = control->font();
        kit::SetDesignFamily(font, design.family);
        font.setPixelSize(design.pixels);
        font.setBold(design.bold);
        control->setFont(font);
        // Only labels whose AutoSize property is set grow or shrink to the new font; other
        // controls keep their boxes.
        if (auto* label = qobject_cast<QLabel*>(control);
            label && label->property("AutoSize").toBool())
            label->adjustSize();
    }
}

void ApplyMainWindowDesign(QWidget* window, const TWindowEdition& edition)
{
    ApplyControlFonts(window, edition.fonts);
    if (edition.comboItemHeight > 0)
    {
        for (QComboBox* combo : window->findChildren<QComboBox*>())
            combo->setItemDelegate(new TFixedHeightDelegate(edition.comboItemHeight, combo));
    }
    if (!edition.languageSelectorHandCursor)
    {
        for (const char* name : {"LabelLanguage", "ImageLanguage"})
        {
            if (auto* control = window->findChild<QWidget*>(QString::fromLatin1(name)))
                control->setCursor(Qt::ArrowCursor);
        }
    }
}

void CentreLabelOn(QWidget* label, const QWidget* partner)
{
    label->move(label->x(), partner->y() + (partner->height() - label->height()) / 2);
}

void ApplyWindowLayout(QWidget* window, const TWindowLayout& layout, const QImage& face)
{
    if (!window || layout.clientWidth <= 0 || layout.clientHeight <= 0)
        return;
    const QSize oldSize = window->size();
    const QSize newSize(layout.clientWidth, layout.clientHeight);
    // A window fixed at one size stays fixed at the new one; a plain resize would be held to the
    // old minimum and maximum.
    if (window->minimumSize() == window->maximumSize())
        window->setFixedSize(newSize);
    else
        window->resize(newSize);
    // The window's own reactions to its size (anchored controls, skin) run now, before the
    // places below are set; a hidden window would otherwise get them only when shown, on top
    // of the new places.
    QResizeEvent resized(newSize, oldSize);
    QCoreApplication::sendEvent(window, &resized);
    // Half the size change shifts the window so that its centre stays: shrinking from 400 to 300
    // wide moves it 50 pixels right.
    window->move(window->pos() + QPoint((oldSize.width() - newSize.width()) / 2,
                                        (oldSize.height() - newSize.height()) / 2));

    // The window's font changes only when both family and pixel size are given.
    if (!layout.fontFamily.empty() && layout.fontPixels > 0)
        window->setFont(kit::FontWithPixelSize(layout.fontFamily, layout.fontPixels));
    ApplyControlFonts(window, layout.fonts);
    for (const TControlPlace& place : layout.places)
    {
        if (auto* control = window->findChild<QWidget*>(FromUtf8(place.name)))
            PlaceControl(control, place);
    }

    if (!face.isNull())
    {
        if (auto* background = window->findChild<QLabel*>(QStringLiteral("ImageBk")))
            background->setPixmap(
                QPixmap::fromImage(kit::PaintSkin(face, newSize, kit::TSkinLayout::Small)));
        // The mask follows the new size, so it is set after the resize above.
        window->setMask(kit::SkinMask(newSize));
    }
}

QPoint PreviewPlace(const TPreviewPlaceRule& rule, const QRect& screenArea, const QRect& mainWindow)
{
    const int mainLeft = mainWindow.left() - screenArea.left();
    // Example: screen 0 to 1920, main window at 1500 and 400 wide: mainLeft is 1500 and roomRight
    // is 20.
    const int roomRight = screenArea.width() - mainLeft - mainWindow.width();
    int left = screenArea.left();
    // Order of choice: right of the main window, else rule.step left of its left edge, else
    // rule.fromRight from the screen's right edge, else the screen's left edge. Each side is
    // chosen only when more than rule.room pixels are free there.
    if (roomRight > rule.room)
        left = mainWindow.left() + mainWindow.width();
    else if (mainLeft > rule.room)
        left = mainWindow.left() - rule.step;
    else if (rule.fromRight > 0)
        left = screenArea.left() + screenArea.width() - rule.fromRight;
    return {left, mainWindow.top()};
}

QString LibraryOpenFilter()
{
    QStringList all;
    QString entries;
    for (const imaging::TPictureFormat& format :
         imaging::TFormatRegistry::Default().RegisteredFormats())
    {
        // Formats kept out of the open dialog or with no extensions give no entry.
        if (!format.inOpenDialog || format.extensions.empty())
            continue;
        QStringList patterns;
        for (const std::string& extension : format.extensions)
            patterns << QStringLiteral("*.") + QString::fromStdString(extension).toLower();
        const QString joined = patterns.join(QLatin1Char(';'));
        // Each entry reads "description (*.a;*.b)|*.a;*.b|"; the patterns are lower-cased.
        entries += QString::fromUtf8(format.description) + QStringLiteral(" (") + joined +
                   QStringLiteral(")|") + joined + QLatin1Char('|');
        all << patterns;
    }
    // A pattern shared by two formats appears once in the all-pictures entry but stays in each
    // format's own entry.
    all.removeDuplicates();
    return QStringLiteral("All pictures|") + all.join(QLatin1Char(';')) +
           QStringLiteral("|All files (*.*)|*.*|") + entries;
}

} // namespace ui
