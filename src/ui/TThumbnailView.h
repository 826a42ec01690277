#pragma once

#include "convert/TListSelection.h"
#include "convert/TPictureList.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QMenu>
#include <QPointer>

#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ui
{

class TThumbnailLoader;

// The picture list as thumbnails: cells of 80 x 100 pixels with 6 pixels between them, as
// many columns as fit, each cell the picture (small ones at their own size, centred; turned
// ones drawn turned) above its caption. The view keeps the list, the selection (the selected
// items in the order they were selected, and the current item) and the thumbnails, which are
// made on worker threads when an item first becomes visible and kept.
//
// Mouse: a left click selects by the list's rules (Ctrl toggles, Shift selects the range from
// the first selected item, a click on a selected item keeps the selection so that several can
// be dragged, a click on the empty area clears it); dragging 10 pixels with the button held
// moves the selected items to the insertion index under the mouse; a right click selects an
// unselected item alone and asks for the menu. Keys: arrows, Page Up/Down, Home and End move
// the current item (Shift or Ctrl extend the selection); the window's keys are reported.
class TThumbnailView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static const QColor kSelectionColor; // #027FBA

    explicit TThumbnailView(QWidget* parent = nullptr);
    ~TThumbnailView() override;

    // ---- items ----
    const convert::TPictureList& List() const { return m_list; }
    std::size_t Count() const { return m_list.Count(); }
    // Appends one item per frame of the file; the first frame's size when known (0 x 0 else).
    void AppendFile(const std::filesystem::path& path, int frameCount, int width = 0,
                    int height = 0);
    // Removes the items at the indices; they leave the selection.
    void RemoveItems(const std::vector<std::size_t>& indices);
    void RemoveSelected();
    void Clear();
    void Sort(bool ascending);
    // Moves the selected items to the insertion index (see convert::MoveOrder); false when the
    // move is refused. They stay selected.
    bool MoveSelectedTo(std::size_t insertIndex);
    void RotateItem(std::size_t index, int delta);
    // Sets the full pixel size of an item (when the caller has read it).
    void SetItemSize(std::size_t index, int width, int height);

    // ---- geometry (viewport coordinates) ----
    long ItemAt(QPoint point) const;
    std::size_t InsertionIndexAt(QPoint point) const;
    // The box of an item (80 x 100) and the rectangle its picture is drawn in.
    QRect CellRect(std::size_t index) const;
    QRect PictureRect(std::size_t index) const;
    const convert::TThumbnailGrid& Grid() const { return m_grid; }
    void ScrollToItem(std::size_t index);

    // ---- selection ----
    bool IsSelected(std::size_t index) const;
    std::size_t SelectedCount() const { return m_selection.size(); }
    // The list indices of the selected items, in the order in which they were selected.
    std::vector<std::size_t> SelectedIndices() const;
    // The list indices of the selected items, ascending.
    std::vector<std::size_t> SelectedIndicesAscending() const;
    // The current item (the one selected last), or -1.
    long CurrentIndex() const;
    void ClearSelection();
    void SelectAll();
    void SelectOnly(std::size_t index);
    // Selects these items in this order (indices past the end and repeats are left out); the
    // current item becomes `current` when given, else the last of them.
    void SetSelection(const std::vector<std::size_t>& indices, long current = -1);

    // ---- dragging ----
    bool IsDragArmed() const { return m_dragArmed; }
    bool IsDragging() const { return m_dragging; }
    // Forgets a pressed button, for example when a modal window takes the mouse.
    void DisarmDrag();

    // ---- assistive technology ----
    // The pop-up menu whose commands the items offer as actions.
    void SetItemMenu(QMenu* menu) { m_itemMenu = menu; }
    QMenu* ItemMenu() const { return m_itemMenu; }

    // ---- thumbnails ----
    bool HasThumbnail(std::size_t index) const;
    // True when the item's picture could not be read.
    bool ThumbnailFailed(std::size_t index) const;
    // The size of the stored thumbnail in the view's pixels: the picture shrunk into the 80 x 80
    // picture area, never enlarged; empty until it is made.
    QSize ThumbnailSize(std::size_t index) const;
    TThumbnailLoader& Loader() { return *m_loader; }
    // Asks for the thumbnails of every visible item now (painting does this too).
    void RequestVisibleThumbnails();

signals:
    void SelectionChanged();
    // A right click, after the right-click selection rule: show the menu there.
    void ContextMenuRequested(QPoint globalPosition);
    void DoubleClicked();
    // The selected items were dragged to a new place.
    void ItemsMoved();
    void DeleteKeyPressed();
    void InsertKeyPressed();
    void SelectAllKeyPressed();
    void PasteKeyReleased();
    // Files dropped onto the view from another program that have a picture extension.
    void FilesDropped(const std::vector<std::filesystem::path>& files);
    // The full pixel size of an item became known from its thumbnail.
    void PictureSizeLearned(std::size_t index);
    // Items were added, removed or reordered.
    void ItemsChanged();
    // The keyboard focus came into the view.
    void FocusEntered();
    // A command of the item menu is about to be run from outside the menu (by assistive
    // technology): its enabled states are to be worked out as for a right click.
    void ItemMenuPrepared();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct TThumbnail
    {
        QImage image; // device pixels
        QSize size;   // in the view's pixels
        bool failed = false;
    };

    void MouseDown(QMouseEvent* event);
    void OnThumbnailReady(quint64 id, const QImage& image, int fullWidth, int fullHeight);
    void UpdateGeometry();
    void SelectionEdited();
    void DrawItem(QPainter& painter, std::size_t index, const QRect& cell);
    void DrawIcon(QPainter& painter, const QRect& area, bool failed);
    void MoveCurrent(convert::TListKey key, Qt::KeyboardModifiers modifiers);
    // The selection by list index, and the view's selection set from one.
    convert::TListSelection Selection() const;
    void ApplySelection(const convert::TListSelection& selection);
    void UpdateDrag(QPoint point);
    void EndDrag(bool drop);
    int ScrollY() const;

    convert::TPictureList m_list;
    convert::TThumbnailGrid m_grid;
    std::vector<std::uint64_t> m_selection; // ids, in selection order
    std::unordered_set<std::uint64_t> m_selected;
    std::uint64_t m_current = 0; // id, 0 when none
    std::unordered_map<std::uint64_t, TThumbnail> m_thumbnails;
    TThumbnailLoader* m_loader = nullptr;

    bool m_dragArmed = false;
    bool m_dragging = false;
    QPoint m_pressPoint;
    long m_dropIndex = -1;    // insertion index shown while dragging; -1 when refused
    bool m_ctrlVDown = false; // V went down with Ctrl held
    QPointer<QMenu> m_itemMenu;
};

} // namespace ui
