#pragma once

#include <QAccessibleWidget>
#include <QPointer>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ui
{

class TThumbnailView;

// The picture list as assistive technology sees it: a list whose children are list items, one
// per picture, named by the caption under the thumbnail ("2 - scan.tif"), with selected and
// focused states, their place in the list, and the pop-up menu's commands as actions. It
// tells assistive technology when pictures are added, removed or reordered, when the
// selection changes and when the current picture moves while the list has the focus.
class TThumbnailAccessible : public QAccessibleWidget
{
public:
    explicit TThumbnailAccessible(TThumbnailView* view);
    ~TThumbnailAccessible() override;

    // Registers the interface for every thumbnail view; once per process.
    static void Install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessible::State state() const override;

    TThumbnailView* View() const;
    // The interface of the item with this id (made and registered on first use).
    QAccessibleInterface* ItemInterface(std::uint64_t id) const;
    long IndexOfId(std::uint64_t id) const;

private:
    void ItemsChanged();
    void SelectionChanged();
    void FocusMoved(bool focusEntered);

    std::vector<QMetaObject::Connection> m_connections;
    mutable std::unordered_map<std::uint64_t, QAccessible::Id> m_items;
    std::vector<std::uint64_t> m_order;           // ids in list order, as last told
    std::unordered_set<std::uint64_t> m_selected; // as last told
    std::uint64_t m_current = 0;                  // as last told
};

} // namespace ui
