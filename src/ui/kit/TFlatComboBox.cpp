#include "ui/kit/TFlatComboBox.h"

#include <QAbstractItemView>
#include <QStyledItemDelegate>

#include <algorithm>

namespace ui::kit
{
namespace
{

class TRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(20);
        return size;
    }
};

} // namespace

TFlatComboBox::TFlatComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setMaxVisibleItems(20);
    setItemDelegate(new TRowDelegate(this));
    setFocusPolicy(Qt::StrongFocus);
}

QStringList TFlatComboBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

void TFlatComboBox::SetItems(const QStringList& items)
{
    clear();
    addItems(items);
}

int TFlatComboBox::ClampedIndex() const
{
    if (count() == 0)
        return 0;
    return std::clamp(currentIndex(), 0, count() - 1);
}

} // namespace ui::kit
