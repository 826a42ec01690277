#pragma once

#include <cstddef>
#include <vector>

namespace convert
{

// The keys that move the current item of the picture list.
enum class TListKey
{
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
};

// The selection keys held with a click or a key.
struct TSelectKeys
{
    bool shift = false;
    bool ctrl = false;
};

// The selection of a list of `count` items: the selected indices in the order in which they
// were selected, and the current item (the one selected last unless a key said otherwise).
// The rules of the picture list's mouse and keys live here, apart from the widget that shows
// it: a Ctrl click toggles an item (an added one goes to the end of the order), a Shift click
// or key selects the range between the first item in selection order and the item reached, a
// plain click on a selected item keeps the selection so that several can be dragged.
class TListSelection
{
public:
    explicit TListSelection(std::size_t count = 0);
    // Starts from a selection made before; see Select.
    TListSelection(std::size_t count, const std::vector<std::size_t>& order, long current = -1);

    std::size_t Count() const { return m_count; }
    // The selected indices in the order in which they were selected.
    const std::vector<std::size_t>& Order() const { return m_order; }
    bool IsSelected(std::size_t index) const;
    bool Empty() const { return m_order.empty(); }
    // The current item, or -1 when nothing is selected.
    long Current() const { return m_current; }

    // Selects these items in this order; indices past the end and repeats are left out. The
    // current item becomes `current` when it is selected, else the last of them.
    void Select(const std::vector<std::size_t>& order, long current = -1);
    void Clear() { Select({}); }

    // A left click on an item (-1 for the area beside the items, which clears the selection).
    // Ctrl is tried before Shift. Gives false when the selection stays as it was.
    bool LeftClick(long item, TSelectKeys keys);
    // A right click: an item that is not selected becomes the only selected one. Gives false
    // when the selection stays as it was.
    bool RightClick(long item);
    // A navigation key: the item it reaches becomes current and is selected alone; with Shift
    // (and a selection) the range from the first selected item to it, with Ctrl it is added.
    // Shift is tried before Ctrl. Gives the item reached, or -1 in an empty list (nothing
    // changes then).
    long PressKey(TListKey key, TSelectKeys keys, long columns, long pageRows);

    // The item a key reaches from `current` (-1: none yet, the keys but Home and End reach the
    // first item) in a list of `count` items shown in `columns` columns with `pageRows` rows a
    // page; within the list. -1 in an empty list.
    static long KeyTarget(TListKey key, long current, long count, long columns, long pageRows);

private:
    // The range from the first item in selection order to `item`, both included, ascending;
    // the current item becomes `current`, or the last of the range when -1.
    void SelectRangeTo(std::size_t item, long current);

    std::size_t m_count = 0;
    std::vector<std::size_t> m_order;
    std::vector<bool> m_selected; // by index, m_count places
    long m_current = -1;
};

} // namespace convert
