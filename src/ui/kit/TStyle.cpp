/*
 * Sets the style, the palette and the style sheet of the whole application in one call.
 */
#include "ui/kit/TStyle.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace ui::kit
{

void ApplyStyle(QApplication& application)
{
    // QApplication takes ownership of the style object that QStyleFactory::create returns.
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // A default-constructed palette supplies every role not set below.
    QPalette palette;
    // The two-argument setColor sets the role in every colour group, so the Disabled lines further
    // down must come after these to override them for disabled widgets.
    palette.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xF5, 0xF5, 0xF5));
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Button, QColor(0xF0, 0xF0, 0xF0));
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x02, 0x7F, 0xBA));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    // Disabled text of all kinds turns the same grey, and a disabled edit's base matches the
    // window colour.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0xF0, 0xF0, 0xF0));
    application.setPalette(palette);

    // Flat frames of the edits, in the design's frame colour (the lists and number fields draw
    // their own).
    application.setStyleSheet(QStringLiteral(
        "QLineEdit[flat=\"true\"] { border: 1px solid #65A0DC; background: white;"
        " padding: 0 2px; }"
        "QLineEdit[flat=\"true\"]:disabled { background: #F0F0F0; color: #808080; }"));
}

} // namespace ui::kit
