/*
 * Keeps the icons in the order added, so an index from Add stays valid until Clear; an index out
 * of range gives a null icon.
 */
#include "ui/kit/TImageList.h"

#include "ui/kit/TArtwork.h"

namespace ui::kit
{

TImageList::TImageList(QObject* parent) : QObject(parent) {}

int TImageList::Add(const QString& artworkName)
{
    return Add(TArtwork::Icon(artworkName));
}

int TImageList::Add(const QIcon& icon)
{
    m_icons.push_back(icon);
    return Count() - 1;
}

QIcon TImageList::Icon(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return m_icons[index];
}

} // namespace ui::kit
