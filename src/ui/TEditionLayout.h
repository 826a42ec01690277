#pragma once

#include "settings/TLanguageLook.h"
#include "ui/TWindowEdition.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

#include <span>

class QImage;
class QWidget;

namespace ui
{

// The em height in pixels of a language's font: a size in points counts at 96 dots per inch
// (the layouts are fixed in pixels, so a desktop's own dpi must not grow the texts out of their
// boxes); a size in pixels is a cell height, internal leading included.
int PixelSizeOfFont(const settings::TDesignFont& designFont);
QFont QFontOf(const settings::TDesignFont& designFont);

// Gives the named controls of the window (found anywhere inside it) their design fonts.
void ApplyControlFonts(QWidget* window, std::span<const TControlFont> fonts);

// The parts of the main window's design that its edition decides beyond the places: the
// controls' own fonts, the height of the drop-down lists' entries and the language selector's
// mouse cursor.
void ApplyMainWindowDesign(QWidget* window, const TWindowEdition& edition);

// Puts a control where the place says: at its size, or at its natural size when the place gives
// none.
void PlaceControl(QWidget* control, const TControlPlace& place);

// Moves a label up or down so that it is centred on the control it names.
void CentreLabelOn(QWidget* label, const QWidget* partner);

// Lays out a window other than the main window as the edition draws it: its client size (the
// window keeps its centre), the places of its controls, its design font and its controls' own
// fonts; with a face picture the skin is painted again at the new size and the window cut to
// its rounded outline. An empty layout leaves the window as it is.
void ApplyWindowLayout(QWidget* window, const TWindowLayout& layout, const QImage& face);

// Where the page-layout preview opens beside the main window (frame rectangles, global
// coordinates), on the screen area given.
QPoint PreviewPlace(const TPreviewPlaceRule& rule, const QRect& screenArea,
                    const QRect& mainWindow);

// The open-pictures dialog's filter as the picture library gives it: every format it reads
// under its own (English) description, led by an all-pictures and an all-files entry
// ("name|patterns|name|patterns...").
QString LibraryOpenFilter();

} // namespace ui
