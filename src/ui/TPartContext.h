#pragma once

#include "settings/TMessageTable.h"

#include <QImage>
#include <QString>

#include <string>
#include <string_view>

class QWidget;

namespace ui
{

struct TWindowEdition;

// What the parts of the main window share: the window that holds their controls, the build's
// edition, the messages of the current language, the way a window or dialog they open gets that
// language, and the face its skin is painted with. Filled by the main window before its parts
// are made; the references stay valid as long as the window lives.
struct TPartContext
{
    QWidget& window;
    const TWindowEdition& edition;
    const settings::TMessageTable& messages;
    const std::string& language;      // the name of the current language ("English")
    const std::string& programFolder; // where the language files are found
    // The face of the skin of the windows that open from the main window.
    QImage frameFace;

    // A text of the message table as a QString.
    QString Message(std::string_view key) const
    {
        return QString::fromStdString(messages.Text(key));
    }
    // Gives a window or dialog the texts and fonts of the current language, from the section of
    // the language file with the given name.
    void ApplyLanguage(QWidget& target, const std::string& section) const;
};

} // namespace ui
