#pragma once

#include "convert/TPictureItem.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace convert
{

// One entry of the picture list: one frame of one picture file. The list order is the order
// of the pages in the PDF.
struct TPictureListItem
{
    std::uint64_t id = 0;       // stable for the item's life, never reused within one list
    std::filesystem::path path; // the file as it was added
    int frame = 0;              // 0-based frame, page or image of the file
    int frameNumber = 0;        // 0 for a file of one frame, else frame + 1; never changes
    int rotation = 0;           // 0, 90, 180 or 270 degrees counter-clockwise
    int width = 0;              // full pixel size of the upright frame, 0 x 0 until known
    int height = 0;

    // Frame number times 1000 plus the rotation.
    int Tag() const { return frameNumber * 1000 + rotation; }
    // The file name followed by the frame index, at least four digits ("scan.tif0001").
    std::string SortKey() const;
    // The sort key less its last four characters; "N - name" for the N-th frame of a file
    // with several frames.
    std::string Caption() const;
    // "path::frame", for showing only: the frame is kept as a number, so a folder whose name
    // holds "::" changes nothing.
    std::string SourceReference() const;
};

// The rotation part of a tag turned by delta degrees (+90 counter-clockwise, -90 clockwise):
// below 0 becomes 270, 360 or more becomes 0; the thousands part stays.
int RotatedTag(int tag, int delta);

// The bytes by which sort keys are ordered: only a-z folded to upper case, then GB18030, so
// Chinese names keep the pinyin order of code page 936 ("啊" before "吧").
std::string SortKeyBytes(std::string_view key);
// Negative, 0 or positive as key a sorts before, with or after key b.
int CompareSortKeys(std::string_view a, std::string_view b);

// The new order of a list of `count` items (old indices, in new order) after moving the
// selected items, in their list order, to the insertion index: they end up together before
// the item that was at that index, or at the end when it is `count`. Nothing when the move is
// refused: no item selected, or the item at the insertion index is itself selected. Selected
// indices outside the list are ignored; an index past the end counts as the end.
std::optional<std::vector<std::size_t>>
MoveOrder(std::size_t count, const std::vector<std::size_t>& selected, std::size_t insertIndex);

// The cells of the thumbnail view: boxes of 80 x 100 with 6 pixels between them, as many
// columns as fit the width, the spare width shared out evenly between the columns.
struct TThumbnailGrid
{
    static constexpr int kBoxWidth = 80;
    static constexpr int kBoxHeight = 100;
    static constexpr int kSpacing = 6;

    int columns = 1;
    int left = kSpacing;                // left edge of the first cell
    int top = kSpacing;                 // top edge of the first cell
    int pitchX = kBoxWidth + kSpacing;  // from one cell's left edge to the next
    int pitchY = kBoxHeight + kSpacing; // from one row's top edge to the next

    // The grid for a view whose visible area is `width` pixels wide.
    static TThumbnailGrid ForWidth(int width);

    int Rows(std::size_t count) const;
    // Height of everything the view scrolls through, spacing below the last row included.
    int ContentHeight(std::size_t count) const;
    // Left and top of the box of item `index` in content coordinates.
    int CellLeft(std::size_t index) const;
    int CellTop(std::size_t index) const;
    // The item whose box holds the content point, or -1 (spacing and empty area).
    long ItemAt(int x, int y, std::size_t count) const;
    // The insertion index for a content point: column and row of the point rounded down, the
    // column limited to the number of columns, the index limited to 0 .. count.
    std::size_t InsertionIndexAt(int x, int y, std::size_t count) const;
};

// The picture list: items in page order, each with a stable id.
class TPictureList
{
public:
    std::size_t Count() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    const std::vector<TPictureListItem>& Items() const { return m_items; }
    const TPictureListItem& Item(std::size_t index) const { return m_items.at(index); }
    TPictureListItem& Item(std::size_t index) { return m_items.at(index); }
    // The index of the item with that id, or nothing when it is gone.
    std::optional<std::size_t> IndexOf(std::uint64_t id) const;

    // Appends one item per frame (frameCount at least 1) and gives their ids.
    std::vector<std::uint64_t> AppendFile(const std::filesystem::path& path, int frameCount);
    // Removes the items at the given indices (any order; duplicates and indices past the end
    // ignored).
    void Remove(const std::vector<std::size_t>& indices);
    void Clear() { m_items.clear(); }

    // Path, frame and rotation of item `index` (its pixel size too, when known); an index at or
    // beyond the end gives an empty path, frame 0 and rotation 0.
    TPictureItem GetItemSource(std::size_t index) const;
    // Turns item `index` by delta degrees (+90 or -90); see RotatedTag.
    void RotateItem(std::size_t index, int delta);
    // Orders the items by sort key, ascending; or by file name descending with the frames of a
    // file still in frame order. Equal keys keep their order.
    void Sort(bool ascending);
    // Applies a new order (old indices in new order, a permutation of 0 .. Count()-1).
    void Reorder(const std::vector<std::size_t>& order);
    // The first maxCount items as the job reads them.
    std::vector<TPictureItem> Snapshot(std::size_t maxCount) const;

private:
    std::vector<TPictureListItem> m_items;
    std::uint64_t m_nextId = 1;
};

} // namespace convert
