#pragma once

#include <QIcon>
#include <QObject>
#include <QStringList>

namespace ui::kit
{

// Small pictures by index, for menus and tool buttons.
class TImageList : public QObject
{
    Q_OBJECT

public:
    explicit TImageList(QObject* parent = nullptr);
    // Appends the artwork of that name; gives its index.
    int Add(const QString& artworkName);
    // Appends a picture made by the program; gives its index.
    int Add(const QIcon& icon);
    QIcon Icon(int index) const;
    int Count() const { return static_cast<int>(m_icons.size()); }
    void Clear() { m_icons.clear(); }

private:
    QList<QIcon> m_icons;
};

} // namespace ui::kit
