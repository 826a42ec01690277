/*
 * Turns the stored "name|patterns|..." filter string into the name filters of a Qt file dialog.
 */
#include "ui/kit/TDialogHolder.h"

#include <QStringList>

namespace ui::kit
{

QStringList TDialogHolder::NameFilters() const
{
    QStringList filters;
    const QStringList parts = m_filter.split(QLatin1Char('|'));
    // Pieces are taken in pairs. A trailing name without patterns is dropped. Example:
    // "Pictures|*.png;*.jpg|All|*.*" gives "Pictures (*.png *.jpg)" and "All (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    {
        const QString& name = parts[i];
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
        {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        // A pair that is entirely empty, such as one from "||", adds no filter.
        if (name.isEmpty() && patterns.isEmpty())
            continue;
        filters << name + " (" + patterns.join(QLatin1Char(' ')) + ")";
    }
    return filters;
}

} // namespace ui::kit
