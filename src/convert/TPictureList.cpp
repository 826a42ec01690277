/*
 * Holds the picture list's items in page order, along with helpers the list view and the job use
 * around them: sort keys, captions, rotation tags, moves of the selected items and the thumbnail
 * grid's geometry. Items keep their identity across reorders through ids taken from m_nextId,
 * which only grows, while indices change with every Remove, Sort and Reorder. Sort builds a
 * permutation of old indices and applies it through Reorder, which checks it before touching any
 * item; MoveOrder gives an order in the same form. Snapshot turns the first items into
 * TPictureItem values for the conversion job.
 */
#include "convert/TPictureList.h"

#include "settings/TTextEncode.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace convert
{

namespace
{

// Division rounded down (toward minus infinity), for points left of or above the first cell.
int FloorDiv(int a, int b)
{
    // C++ division truncates toward zero, so one is taken off when the remainder is non-zero and
    // the signs differ: FloorDiv(-5, 86) gives -1 instead of 0.
    const int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::string FrameDigits(int frame)
{
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, frame);
    std::string text(digits, end);
    // Padding to four digits makes the frames of one file sort numerically up to 9999: 7 gives
    // "0007"; larger frames keep all their digits.
    if (text.size() < 4)
        text.insert(0, 4 - text.size(), '0');
    return text;
}

} // namespace

// ---- one item ----

std::string TPictureListItem::SortKey() const
{
    return path.filename().string() + FrameDigits(frame);
}

std::string TPictureListItem::Caption() const
{
    const std::string key = SortKey();
    // Cutting off the last four characters drops the padded frame digits, so "scan.tif0002"
    // becomes "scan.tif"; a tag of 1000 or more means frameNumber is set, and that frame
    // (frameNumber 3) reads "3 - scan.tif".
    const std::string name = key.substr(0, key.size() - 4);
    if (Tag() >= 1000)
        return std::to_string(Tag() / 1000) + " - " + name;
    return name;
}

std::string TPictureListItem::SourceReference() const
{
    return path.string() + "::" + std::to_string(frame);
}

int RotatedTag(int tag, int delta)
{
    // Only the part below 1000 is turned, and a single step of ±90 wraps: 3270 + 90 gives 3000,
    // and 0 - 90 gives rotation 270.
    int rotation = tag % 1000 + delta;
    if (rotation < 0)
        rotation = 270;
    else if (rotation >= 360)
        rotation = 0;
    return tag / 1000 * 1000 + rotation;
}

// ---- key order ----

std::string SortKeyBytes(std::string_view key)
{
    std::string folded(key);
    // Only ASCII letters are folded; bytes of other characters reach the GB18030 conversion
    // unchanged.
    for (char& c : folded)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return settings::TTextEncode::Utf8ToGb18030(folded);
}

int CompareSortKeys(std::string_view a, std::string_view b)
{
    // std::string compares as unsigned char, which is the code-value order asked for.
    return SortKeyBytes(a).compare(SortKeyBytes(b));
}

// ---- moving the selected items ----

std::optional<std::vector<std::size_t>>
MoveOrder(std::size_t count, const std::vector<std::size_t>& selected, std::size_t insertIndex)
{
    std::vector<bool> isSelected(count, false);
    bool any = false;
    for (const std::size_t index : selected)
        if (index < count)
            isSelected[index] = any = true;
    insertIndex = std::min(insertIndex, count);
    // Flags by index make repeated or out-of-range selected indices harmless; an insertion index
    // that falls on a selected item refuses the move.
    if (!any || (insertIndex < count && isSelected[insertIndex]))
        return std::nullopt;

    std::vector<std::size_t> order;
    order.reserve(count);
    const auto appendSelected = [&]
    {
        for (std::size_t i = 0; i < count; ++i)
            if (isSelected[i])
                order.push_back(i);
    };
    // Unselected indices are copied in order and the whole selected block goes in front of the
    // item at insertIndex: count 5, selected {3, 1}, insertIndex 0 gives {1, 3, 0, 2, 4}.
    for (std::size_t i = 0; i < count; ++i)
    {
        if (i == insertIndex)
            appendSelected();
        if (!isSelected[i])
            order.push_back(i);
    }
    // An insertIndex equal to count never matches in the loop, so the block goes last: insertIndex
    // 5 for the same move gives {0, 2, 4, 1, 3}.
    if (insertIndex == count)
        appendSelected();
    return order;
}

// ---- the grid of cells ----

TThumbnailGrid TThumbnailGrid::ForWidth(int width)
{
    TThumbnailGrid grid;
    // Each column needs a box plus spacing beyond the first spacing: width 500 gives (500 - 6) /
    // 86 = 5 columns, and a narrower view still gets one.
    grid.columns = std::max(1, (width - kSpacing) / (kBoxWidth + kSpacing));
    // The width left after the boxes is split into columns + 1 equal gaps, never below kSpacing:
    // width 500 gives (500 - 400) / 6 = 16, so left 16 and pitchX 96.
    const int gap = std::max(kSpacing, (width - grid.columns * kBoxWidth) / (grid.columns + 1));
    grid.left = gap;
    grid.pitchX = kBoxWidth + gap;
    return grid;
}

int TThumbnailGrid::Rows(std::size_t count) const
{
    return static_cast<int>((count + columns - 1) / columns);
}

int TThumbnailGrid::ContentHeight(std::size_t count) const
{
    return top + Rows(count) * pitchY;
}

int TThumbnailGrid::CellLeft(std::size_t index) const
{
    return left + static_cast<int>(index % columns) * pitchX;
}

int TThumbnailGrid::CellTop(std::size_t index) const
{
    return top + static_cast<int>(index / columns) * pitchY;
}

long TThumbnailGrid::ItemAt(int x, int y, std::size_t count) const
{
    // Floor division keeps points left of or above the grid negative, so they are rejected below
    // instead of falling into column or row 0.
    const int column = FloorDiv(x - left, pitchX);
    const int row = FloorDiv(y - top, pitchY);
    if (column < 0 || column >= columns || row < 0)
        return -1;
    // A point past the box within its cell lies in the spacing: with left 6 and pitchX 86, x 90 is
    // in column 0 at offset 84, beyond the 80-pixel box.
    if (x - left - column * pitchX >= kBoxWidth || y - top - row * pitchY >= kBoxHeight)
        return -1;
    const std::size_t index = static_cast<std::size_t>(row) * columns + column;
    return index < count ? static_cast<long>(index) : -1;
}

std::size_t TThumbnailGrid::InsertionIndexAt(int x, int y, std::size_t count) const
{
    // A point right of the last column counts as column `columns`, which is the index just after
    // that row's last cell.
    const long column = std::min(FloorDiv(x - left, pitchX), columns);
    const long row = FloorDiv(y - top, pitchY);
    const long index = column + row * columns;
    // Points above the first row give a negative index and insert at 0.
    if (index < 0)
        return 0;
    return std::min(static_cast<std::size_t>(index), count);
}

// ---- the list ----

std::optional<std::size_t> TPictureList::IndexOf(std::uint64_t id) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].id == id)
            return i;
    return std::nullopt;
}

std::vector<std::uint64_t> TPictureList::AppendFile(const std::filesystem::path& path,
                                                    int frameCount)
{
    // A frame count of 0 or less still adds one item, and a single frame keeps frameNumber 0, so
    // Caption shows no frame prefix.
    frameCount = std::max(1, frameCount);
    std::vector<std::uint64_t> ids;
    ids.reserve(static_cast<std::size_t>(frameCount));
    for (int frame = 0; frame < frameCount; ++frame)
    {
        TPictureListItem item;
        item.id = m_nextId++;
        item.path = path;
        item.frame = frame;
        item.frameNumber = frameCount == 1 ? 0 : frame + 1;
        m_items.push_back(std::move(item));
        ids.push_back(m_items.back().id);
    }
    return ids;
}

void TPictureList::Remove(const std::vector<std::size_t>& indices)
{
    std::vector<bool> gone(m_items.size(), false);
    for (const std::size_t index : indices)
        if (index < gone.size())
            gone[index] = true;
    // Kept items are moved down in place in their order and the tail is cut off; the given indices
    // are positions before the removal.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (!gone[i])
            m_items[kept++] = std::move(m_items[i]);
    m_items.resize(kept);
}

TPictureItem TPictureList::GetItemSource(std::size_t index) const
{
    if (index >= m_items.size())
        return {};
    const TPictureListItem& item = m_items[index];
    return {item.path, item.frame, item.rotation, item.width, item.height};
}

void TPictureList::RotateItem(std::size_t index, int delta)
{
    TPictureListItem& item = m_items.at(index);
    // The tag carries the rotation into RotatedTag, and % 1000 strips the frame number off again.
    item.rotation = RotatedTag(item.Tag(), delta) % 1000;
}

void TPictureList::Sort(bool ascending)
{
    // Ascending is the order of the sort keys. Descending turns the files round but keeps the
    // frames of each file in frame order, so a document's pages never come out backwards.
    struct TKeyed
    {
        std::string key;
        int frame;
        std::size_t index;
    };
    std::vector<TKeyed> keyed;
    keyed.reserve(m_items.size());
    for (std::size_t i = 0; i < m_items.size(); ++i)
    {
        const TPictureListItem& item = m_items[i];
        // Ascending keys include the padded frame; descending keys are the file name alone, so the
        // comparator breaks ties by frame: a.tif with frames 0 and 1 plus b.tif gives b.tif, then
        // a.tif frame 0, then a.tif frame 1.
        keyed.push_back(
            {ascending ? SortKeyBytes(item.SortKey()) : SortKeyBytes(item.path.filename().string()),
             item.frame, i});
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [ascending](const TKeyed& a, const TKeyed& b)
                     {
                         if (ascending)
                             return a.key < b.key;
                         if (a.key != b.key)
                             return b.key < a.key;
                         return a.frame < b.frame;
                     });
    std::vector<std::size_t> order;
    order.reserve(keyed.size());
    for (const TKeyed& entry : keyed)
        order.push_back(entry.index);
    Reorder(order);
}

void TPictureList::Reorder(const std::vector<std::size_t>& order)
{
    std::vector<bool> seen(m_items.size(), false);
    // The whole order is checked before anything moves, so a rejected order throws with the list
    // unchanged.
    for (const std::size_t index : order)
    {
        if (index >= seen.size() || seen[index])
            throw std::logic_error("A new order of the picture list is not a permutation.");
        seen[index] = true;
    }
    // With no repeats and every index in range, the right size alone proves a permutation.
    if (order.size() != m_items.size())
        throw std::logic_error("A new order of the picture list is not a permutation.");
    std::vector<TPictureListItem> items;
    items.reserve(order.size());
    for (const std::size_t index : order)
        items.push_back(std::move(m_items.at(index)));
    m_items = std::move(items);
}

std::vector<TPictureItem> TPictureList::Snapshot(std::size_t maxCount) const
{
    std::vector<TPictureItem> items;
    const std::size_t count = std::min(maxCount, m_items.size());
    items.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        items.push_back(GetItemSource(i));
    return items;
}

} // namespace convert
