/*
 * Keeps which of `count` items are selected in two forms that must agree: the flags in m_selected
 * for quick lookup, and m_order for the order of selection, plus the current item. Every change
 * goes through Select, which clears the flags of the old order and then rebuilds both from a new
 * order. Clicks and keys therefore only work out a new order and hand it over. SelectRangeTo
 * anchors on the first entry of m_order and so needs a non-empty selection; its callers check
 * Empty first. KeyTarget is plain index arithmetic and does not touch the selection.
 */
#include "convert/TListSelection.h"

#include <algorithm>

namespace convert
{

TListSelection::TListSelection(std::size_t count) : m_count(count), m_selected(count, false) {}

TListSelection::TListSelection(std::size_t count, const std::vector<std::size_t>& order,
                               long current)
    : TListSelection(count)
{
    Select(order, current);
}

bool TListSelection::IsSelected(std::size_t index) const
{
    return index < m_count && m_selected[index];
}

void TListSelection::Select(const std::vector<std::size_t>& order, long current)
{
    // Only the flags of the old order are reset, not all m_count places; this relies on m_order
    // holding exactly the set flags.
    for (const std::size_t index : m_order)
        m_selected[index] = false;
    m_order.clear();
    m_current = -1;
    for (const std::size_t index : order)
    {
        // Skipping indices out of range and repeats keeps m_order free of duplicates: {2, 5, 2, 9}
        // with 6 items gives order {2, 5} and current 5.
        if (index >= m_count || m_selected[index])
            continue;
        m_selected[index] = true;
        m_order.push_back(index);
        m_current = static_cast<long>(index);
    }
    // A requested current item only wins when it ended up selected; otherwise the last accepted
    // index stays current.
    if (current >= 0 && IsSelected(static_cast<std::size_t>(current)))
        m_current = current;
}

void TListSelection::SelectRangeTo(std::size_t item, long current)
{
    // front() needs at least one selected item. With order {7, 2} and item 4, the range is 4..7,
    // selected as {4, 5, 6, 7}.
    const std::size_t anchor = m_order.front();
    const std::size_t low = std::min(anchor, item);
    const std::size_t high = std::max(anchor, item);
    std::vector<std::size_t> range;
    range.reserve(high - low + 1);
    for (std::size_t k = low; k <= high; ++k)
        range.push_back(k);
    Select(range, current);
}

bool TListSelection::LeftClick(long item, TSelectKeys keys)
{
    if (item < 0 || static_cast<std::size_t>(item) >= m_count)
    {
        Clear();
        return true;
    }
    const auto index = static_cast<std::size_t>(item);
    if (keys.ctrl)
    {
        // Removing an item keeps the others in their order and adding one puts it at the end;
        // Select, given no current, makes the last of the order current.
        std::vector<std::size_t> order = m_order;
        if (const auto found = std::find(order.begin(), order.end(), index); found != order.end())
            order.erase(found);
        else
            order.push_back(index);
        Select(order);
    }
    else if (keys.shift && !Empty())
        SelectRangeTo(index, -1);
    else if (!IsSelected(index))
        Select({index});
    else
        return false;
    return true;
}

bool TListSelection::RightClick(long item)
{
    if (item < 0 || static_cast<std::size_t>(item) >= m_count ||
        IsSelected(static_cast<std::size_t>(item)))
        return false;
    Select({static_cast<std::size_t>(item)});
    return true;
}

long TListSelection::KeyTarget(TListKey key, long current, long count, long columns, long pageRows)
{
    if (count <= 0)
        return -1;
    // With no current item every key starts from 0 and the switch is skipped, so the first press
    // lands on item 0, or on count - 1 for End.
    long target = current < 0 ? 0 : current;
    if (current >= 0)
    {
        switch (key)
        {
        case TListKey::Left:
            target = current - 1;
            break;
        case TListKey::Right:
            target = current + 1;
            break;
        case TListKey::Up:
            target = current - columns;
            break;
        case TListKey::Down:
            target = current + columns;
            break;
        case TListKey::PageUp:
            target = current - pageRows * columns;
            break;
        case TListKey::PageDown:
            target = current + pageRows * columns;
            break;
        case TListKey::Home:
        case TListKey::End:
            break;
        }
    }
    if (key == TListKey::Home)
        target = 0;
    else if (key == TListKey::End)
        target = count - 1;
    // Clamping holds moves past either end on the first or last item: with 10 items in 4 columns,
    // Down from 8 gives 12, clamped to 9.
    return std::clamp(target, 0L, count - 1);
}

long TListSelection::PressKey(TListKey key, TSelectKeys keys, long columns, long pageRows)
{
    const long target = KeyTarget(key, m_current, static_cast<long>(m_count), columns, pageRows);
    if (target < 0)
        return -1;
    const auto index = static_cast<std::size_t>(target);
    if (keys.shift && !Empty())
        SelectRangeTo(index, target);
    else if (keys.ctrl)
    {
        // The target may already be in the order; Select drops the repeat, so target is passed
        // explicitly to keep it current rather than the last entry.
        std::vector<std::size_t> order = m_order;
        order.push_back(index);
        Select(order, target);
    }
    else
        Select({index});
    return target;
}

} // namespace convert
