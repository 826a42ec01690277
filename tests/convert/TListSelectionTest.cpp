/*
 * Drives TListSelection through table-driven clicks and navigation keys on a list of ten items,
 * then checks the return value, the selection order and the current item. Each case builds a
 * selection from a size, an order and a current item. It applies one LeftClick, RightClick or
 * PressKey, then compares Order(), Current() and, for clicks, IsSelected for every index. The key
 * cases fix four columns and two rows a page, so the rows hold items 0–3, 4–7 and 8–9. Two single
 * tests cover an empty list and a selection set from outside with Select.
 */
#include "convert/TListSelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using convert::TListKey;
using convert::TListSelection;
using convert::TSelectKeys;
using TOrder = std::vector<std::size_t>;

// Modifier sets for the aggregate, which takes shift then ctrl; kPlain is value-initialized and
// holds neither.
constexpr TSelectKeys kPlain{};
constexpr TSelectKeys kShift{/*shift=*/true, /*ctrl=*/false};
constexpr TSelectKeys kCtrl{/*shift=*/false, /*ctrl=*/true};
constexpr TSelectKeys kBoth{/*shift=*/true, /*ctrl=*/true};

// One click on a list of ten items that starts with a selection.
struct TClickCase
{
    const char* name;
    TOrder before;
    // Index of the current item before the click; the cases use -1 for none.
    long beforeCurrent;
    bool rightButton;
    long item; // -1: beside the items
    TSelectKeys keys;
    // Expected return of the click; it is false in the cases where the order and the current item
    // stay as they were.
    bool changed;
    TOrder after; // in selection order
    // Expected current item after the click; -1 means none, as when a click clears the selection.
    long current;
};
// gtest prints a failing case by its name alone instead of by the bytes of the struct.
void PrintTo(const TClickCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListSelectionClick : public testing::TestWithParam<TClickCase>
{
};

TEST_P(ListSelectionClick, SelectsByTheListsRules)
{
    const TClickCase& c = GetParam();
    TListSelection selection(10, c.before, c.beforeCurrent);
    // Only LeftClick takes the modifiers; RightClick takes the item alone, so the right-button
    // cases carry kPlain.
    const bool changed =
        c.rightButton ? selection.RightClick(c.item) : selection.LeftClick(c.item, c.keys);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(selection.Order(), c.after);
    EXPECT_EQ(selection.Current(), c.current);
    // IsSelected must agree with the expected order for every index, the unselected ones included.
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(selection.IsSelected(i), std::count(c.after.begin(), c.after.end(), i) == 1)
            << "item " << i;
}

// Each row gives the name, the order and current item before, the right-button flag, the clicked
// item, the modifiers, the expected return, and the order and current item after.
const TClickCase kClickCases[] = {
    {"PlainSelectsAlone", {2, 7}, 7, false, 4, kPlain, true, {4}, 4},
    {"PlainOnSelectedKeepsAllForDragging", {2, 7}, 7, false, 2, kPlain, false, {2, 7}, 7},
    {"BesideTheItemsClears", {2, 7}, 7, false, -1, kPlain, true, {}, -1},
    {"BesideTheItemsWithCtrlClearsToo", {2, 7}, 7, false, -1, kCtrl, true, {}, -1},
    {"CtrlAddsAtTheEnd", {7, 2}, 2, false, 4, kCtrl, true, {7, 2, 4}, 4},
    {"CtrlRemovesASelectedOne", {7, 2, 4}, 4, false, 2, kCtrl, true, {7, 4}, 4},
    {"CtrlRemovingTheLastLeavesNone", {3}, 3, false, 3, kCtrl, true, {}, -1},
    {"CtrlIsTriedBeforeShift", {2, 7}, 7, false, 4, kBoth, true, {2, 7, 4}, 4},
    // The range starts at the first item in selection order, not at the last one clicked.
    {"ShiftRangesFromTheFirstSelected", {2, 7}, 7, false, 4, kShift, true, {2, 3, 4}, 4},
    {"ShiftUpwardsIsAscending", {7, 2}, 2, false, 4, kShift, true, {4, 5, 6, 7}, 7},
    {"ShiftOnTheAnchorSelectsItAlone", {5, 8}, 8, false, 5, kShift, true, {5}, 5},
    {"ShiftWithoutSelectionSelectsAlone", {}, -1, false, 6, kShift, true, {6}, 6},
    {"ShiftOnASelectedItemStillRanges", {1, 3, 9}, 9, false, 3, kShift, true, {1, 2, 3}, 3},
    {"RightOnUnselectedSelectsAlone", {2, 7}, 7, true, 4, kPlain, true, {4}, 4},
    {"RightOnSelectedKeepsAll", {2, 7}, 7, true, 2, kPlain, false, {2, 7}, 7},
    {"RightBesideTheItemsKeepsAll", {2, 7}, 7, true, -1, kPlain, false, {2, 7}, 7},
    {"ClickPastTheEndClears", {2}, 2, false, 10, kPlain, true, {}, -1},
};
// The generator names each instance after its case, e.g.
// TListSelection/ListSelectionClick.SelectsByTheListsRules/CtrlAddsAtTheEnd.
INSTANTIATE_TEST_SUITE_P(TListSelection, ListSelectionClick, testing::ValuesIn(kClickCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// One navigation key on a list of ten items in four columns, two rows a page.
struct TKeyCase
{
    const char* name;
    TOrder before;
    long beforeCurrent;
    TListKey key;
    TSelectKeys keys;
    // Expected return of PressKey: the index the key lands on, or -1 for an empty list.
    long reached;
    TOrder after;
    long current;
};
void PrintTo(const TKeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListSelectionKey : public testing::TestWithParam<TKeyCase>
{
};

TEST_P(ListSelectionKey, MovesAndSelects)
{
    const TKeyCase& c = GetParam();
    TListSelection selection(10, c.before, c.beforeCurrent);
    // With four columns, Down from 1 reaches 5, and Down from 7 would reach 11, so it stops at 9;
    // PageDown from 1 moves two rows, 1 + 8 = 9, and PageUp from 9 reaches 1.
    EXPECT_EQ(selection.PressKey(c.key, c.keys, /*columns=*/4, /*pageRows=*/2), c.reached);
    EXPECT_EQ(selection.Order(), c.after);
    EXPECT_EQ(selection.Current(), c.current);
}

// With both modifiers the priority is the reverse of a click: a key press ranges (shift first),
// while a click adds (ctrl first).
const TKeyCase kKeyCases[] = {
    {"RightSelectsTheNextAlone", {2, 5}, 5, TListKey::Right, kPlain, 6, {6}, 6},
    {"LeftStopsAtTheFirst", {0}, 0, TListKey::Left, kPlain, 0, {0}, 0},
    {"DownGoesOneRow", {1}, 1, TListKey::Down, kPlain, 5, {5}, 5},
    {"DownInTheLastRowStopsAtTheLast", {7}, 7, TListKey::Down, kPlain, 9, {9}, 9},
    {"UpInTheFirstRowStopsAtTheFirst", {2}, 2, TListKey::Up, kPlain, 0, {0}, 0},
    {"PageDownGoesAPageOfRows", {1}, 1, TListKey::PageDown, kPlain, 9, {9}, 9},
    {"PageUpGoesAPageOfRows", {9}, 9, TListKey::PageUp, kPlain, 1, {1}, 1},
    {"HomeAndEndReachTheEnds", {4}, 4, TListKey::End, kPlain, 9, {9}, 9},
    {"HomeReachesTheFirst", {4}, 4, TListKey::Home, kPlain, 0, {0}, 0},
    {"WithoutCurrentArrowsReachTheFirst", {}, -1, TListKey::Down, kPlain, 0, {0}, 0},
    {"WithoutCurrentEndReachesTheLast", {}, -1, TListKey::End, kPlain, 9, {9}, 9},
    // The current item moves, the range stays anchored at the first item in selection order.
    {"ShiftRangesFromTheFirstSelected", {3}, 3, TListKey::Right, kShift, 4, {3, 4}, 4},
    {"ShiftKeepsTheReachedItemCurrent", {6}, 6, TListKey::Left, kShift, 5, {5, 6}, 5},
    {"ShiftNeverRangesPastTheAnchor", {5, 6}, 5, TListKey::Left, kShift, 4, {4, 5}, 4},
    {"ShiftWithoutSelectionSelectsAlone", {}, -1, TListKey::End, kShift, 9, {9}, 9},
    {"CtrlAddsTheReachedItem", {2, 5}, 5, TListKey::Right, kCtrl, 6, {2, 5, 6}, 6},
    {"CtrlOnASelectedItemMakesItCurrent", {2, 3}, 3, TListKey::Left, kCtrl, 2, {2, 3}, 2},
    {"ShiftIsTriedBeforeCtrl", {1, 8}, 8, TListKey::Left, kBoth, 7, {1, 2, 3, 4, 5, 6, 7}, 7},
};
INSTANTIATE_TEST_SUITE_P(TListSelection, ListSelectionKey, testing::ValuesIn(kKeyCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(TListSelection, KeysChangeNothingInAnEmptyList)
{
    TListSelection selection(0);
    // With zero items PressKey returns -1 even with shift, and leaves no selection and no current
    // item.
    EXPECT_EQ(selection.PressKey(TListKey::End, kShift, 4, 2), -1);
    EXPECT_TRUE(selection.Empty());
    EXPECT_EQ(selection.Current(), -1);
}

// A selection set from outside (after a move, a removal, select all) leaves out repeats and
// indices past the end; the current item is the given one only when it is selected.
TEST(TListSelection, SelectLeavesOutRepeatsAndIndicesPastTheEnd)
{
    // With a size of 5, index 9 and the second 3 are dropped, and the first occurrence keeps its
    // place: {3, 9, 1, 3, 4} becomes {3, 1, 4}.
    TListSelection selection(5, {3, 9, 1, 3, 4}, /*current=*/1);
    EXPECT_EQ(selection.Order(), (TOrder{3, 1, 4}));
    EXPECT_EQ(selection.Current(), 1);
    // Current 4 is not in {0, 2}, so the current item becomes 2, the last one given, instead of 4.
    selection.Select({0, 2}, /*current=*/4);
    EXPECT_EQ(selection.Order(), (TOrder{0, 2}));
    EXPECT_EQ(selection.Current(), 2);
    EXPECT_FALSE(selection.IsSelected(4));
    EXPECT_FALSE(selection.IsSelected(7));
}

} // namespace
