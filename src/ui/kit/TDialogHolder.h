#pragma once

#include <QObject>
#include <QString>

namespace ui::kit
{

// The settings of a file dialog that the window keeps while no dialog is open: its title and
// its filter ("name|patterns|name|patterns..."). The dialog is made from them when it opens.
class TDialogHolder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)

public:
    using QObject::QObject;

    QString Title() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }
    QString Filter() const { return m_filter; }
    void SetFilter(const QString& filter) { m_filter = filter; }

    // The filter as the name filters of a Qt file dialog: "name (p1 p2 ...)", one per pair;
    // "*.*" becomes "*" so that names without a dot match too.
    QStringList NameFilters() const;

private:
    QString m_title;
    QString m_filter;
};

} // namespace ui::kit
