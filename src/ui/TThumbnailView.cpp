/*
 * Shows the picture list as a scrolling grid of thumbnail cells and turns mouse, key and drop
 * input into list edits, selection changes and signals. Items are held in m_list by index, but the
 * selection, the current item and the thumbnail cache are keyed by item id, so sorting and
 * reordering need no fix-up. For the click, key and right-click rules, Selection() converts the
 * ids to an index-based TListSelection, the convert code edits it, and ApplySelection writes it
 * back as ids. Painting asks the loader for the thumbnails of visible rows, and OnThumbnailReady
 * stores each result and repaints that cell. A left press arms a drag, a move past the threshold
 * starts it, and the release moves the selected items.
 */
#include "ui/TThumbnailView.h"

#include "imaging/TFormatRegistry.h"
#include "ui/TFileUris.h"
#include "ui/TThumbnailAccessible.h"
#include "ui/TThumbnailLoader.h"
#include "ui/kit/TArtwork.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace ui
{

namespace
{

using convert::TThumbnailGrid;

// Used as the square side when placing larger pictures. Multiplied by the device pixel ratio, it
// is also the side requested from the loader.
constexpr int kPictureArea = TThumbnailGrid::kBoxWidth; // 80 x 80 above the caption band
// Height kept free below the picture for the caption. PictureRect subtracts it from the box height
// both to decide whether a picture is small and to centre it vertically.
constexpr int kCaptionBand = 20;
// Compared with the larger of the two axis distances. A move of (10, 0) starts a drag, but (7, 7)
// does not.
constexpr int kDragThreshold = 10;

// Rounds to the nearest whole number, halves to the even neighbour.
int RoundHalfEven(double value)
{
    // std::nearbyint follows the current rounding mode, which ties to even by default: 14.5 gives
    // 14 and 15.5 gives 16.
    return static_cast<int>(std::nearbyint(value));
}

QString DisplayPath(const std::filesystem::path& path)
{
    // Converts the narrow path string with Qt's local file-name decoding, so tooltips show
    // non-ASCII names.
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

convert::TSelectKeys SelectKeysOf(Qt::KeyboardModifiers modifiers)
{
    // Only Shift and Ctrl reach the selection rules; Alt and Meta are ignored.
    return {(modifiers & Qt::ShiftModifier) != 0, (modifiers & Qt::ControlModifier) != 0};
}

// The list key of a Qt key, for the keys that move the current item.
std::optional<convert::TListKey> ListKeyOf(int key)
{
    // Keys outside this list give nullopt, so keyPressEvent hands them to the base class.
    switch (key)
    {
    case Qt::Key_Left:
        return convert::TListKey::Left;
    case Qt::Key_Right:
        return convert::TListKey::Right;
    case Qt::Key_Up:
        return convert::TListKey::Up;
    case Qt::Key_Down:
        return convert::TListKey::Down;
    case Qt::Key_PageUp:
        return convert::TListKey::PageUp;
    case Qt::Key_PageDown:
        return convert::TListKey::PageDown;
    case Qt::Key_Home:
        return convert::TListKey::Home;
    case Qt::Key_End:
        return convert::TListKey::End;
    default:
        return std::nullopt;
    }
}

} // namespace

const QColor TThumbnailView::kSelectionColor{0x02, 0x7F, 0xBA};

TThumbnailView::TThumbnailView(QWidget* parent)
    : QAbstractScrollArea(parent), m_loader(new TThumbnailLoader(this))
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // Drag events arrive at the viewport, so the viewport must accept drops as well as the scroll
    // area.
    viewport()->setAcceptDrops(true);
    // Tracking sends moves with no button held, which lets mouseMoveEvent clear a stale drag arm.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // The grid picks its column count from the viewport width, so content never needs horizontal
    // scrolling.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(m_loader, &TThumbnailLoader::ThumbnailReady, this, &TThumbnailView::OnThumbnailReady);
    // Sizes the grid and the scroll range for the starting viewport; resizeEvent repeats this on
    // every resize.
    UpdateGeometry();
    TThumbnailAccessible::Install();
}

TThumbnailView::~TThumbnailView() = default;

// ---- items ----

void TThumbnailView::AppendFile(const std::filesystem::path& path, int frameCount, int width,
                                int height)
{
    // New items go at the end, so the old count is the index of the file's first frame. Only that
    // item gets the known size.
    const std::size_t first = m_list.Count();
    m_list.AppendFile(path, frameCount);
    // Zero or negative means unknown. The item then stays 0 x 0 until OnThumbnailReady learns the
    // size.
    if (width > 0 && height > 0)
        SetItemSize(first, width, height);
    UpdateGeometry();
    viewport()->update();
    emit ItemsChanged();
}

void TThumbnailView::RemoveItems(const std::vector<std::size_t>& indices)
{
    // Taken before removal. SelectionChanged is then sent whenever a selection existed, even if no
    // removed item was in it.
    const bool hadSelection = !m_selection.empty();
    for (const std::size_t index : indices)
    {
        // Indices past the end are skipped here, but the whole vector still goes to m_list.Remove.
        if (index >= m_list.Count())
            continue;
        // Ids must be read before m_list.Remove, because the indices refer to the list as it was.
        const std::uint64_t id = m_list.Item(index).id;
        m_thumbnails.erase(id);
        // m_selection is searched only when the set held the id, which keeps the ordered vector
        // and the set in step.
        if (m_selected.erase(id) != 0)
            std::erase(m_selection, id);
        if (m_current == id)
            m_current = 0;
    }
    m_list.Remove(indices);
    // When the current item was removed, the last remaining selected item becomes current. This
    // keeps current equal to the item selected last.
    if (m_current == 0 && !m_selection.empty())
        m_current = m_selection.back();
    std::set<std::uint64_t> keep;
    for (const auto& item : m_list.Items())
        keep.insert(item.id);
    // Pending loads are kept for every remaining item, not only the visible ones.
    m_loader->DropAllExcept(keep);
    UpdateGeometry();
    viewport()->update();
    emit ItemsChanged();
    if (hadSelection)
        emit SelectionChanged();
}

void TThumbnailView::RemoveSelected()
{
    RemoveItems(SelectedIndices());
}

void TThumbnailView::Clear()
{
    // Reuses RemoveItems so that thumbnails, selection and loader requests are cleared the same
    // way as for a partial removal.
    std::vector<std::size_t> all(m_list.Count());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    RemoveItems(all);
}

void TThumbnailView::Sort(bool ascending)
{
    // The selection is held by id, so it follows the items. No SelectionChanged is sent, though
    // SelectedIndices now returns other numbers.
    m_list.Sort(ascending);
    viewport()->update();
    emit ItemsChanged();
}

bool TThumbnailView::MoveSelectedTo(std::size_t insertIndex)
{
    // The selected indices go in selection order. An empty result means the move is refused and
    // the list is left untouched.
    const auto order = convert::MoveOrder(m_list.Count(), SelectedIndices(), insertIndex);
    if (!order)
        return false;
    m_list.Reorder(*order);
    viewport()->update();
    emit ItemsChanged();
    return true;
}

void TThumbnailView::RotateItem(std::size_t index, int delta)
{
    // Repaint only. DrawItem applies the rotation to the cached thumbnail, so no new thumbnail is
    // loaded.
    m_list.RotateItem(index, delta);
    viewport()->update();
}

void TThumbnailView::SetItemSize(std::size_t index, int width, int height)
{
    // Expects index below Count(); unlike the query methods, it does not check. It neither
    // repaints nor emits a signal.
    convert::TPictureListItem& item = m_list.Item(index);
    item.width = width;
    item.height = height;
}

// ---- geometry ----

int TThumbnailView::ScrollY() const
{
    // Content y equals viewport y plus this value.
    return verticalScrollBar()->value();
}

long TThumbnailView::ItemAt(QPoint point) const
{
    // Viewport point to content coordinates. Callers treat a negative result as empty space.
    return m_grid.ItemAt(point.x(), point.y() + ScrollY(), m_list.Count());
}

std::size_t TThumbnailView::InsertionIndexAt(QPoint point) const
{
    return m_grid.InsertionIndexAt(point.x(), point.y() + ScrollY(), m_list.Count());
}

QRect TThumbnailView::CellRect(std::size_t index) const
{
    // Content top minus scroll gives viewport coordinates: a cell at content y 212 with scroll 200
    // is drawn at y 12.
    return QRect(m_grid.CellLeft(index), m_grid.CellTop(index) - ScrollY(),
                 TThumbnailGrid::kBoxWidth, TThumbnailGrid::kBoxHeight);
}

QRect TThumbnailView::PictureRect(std::size_t index) const
{
    const QRect cell = CellRect(index);
    const QSize size = ThumbnailSize(index);
    // No thumbnail, or a failed one, gives an empty rectangle. DrawItem calls this only when a
    // good thumbnail exists.
    if (size.isEmpty())
        return {};
    const int w = size.width();
    const int h = size.height();
    // Example with a box 80 wide: a 50 x 30 picture gets left = RoundHalfEven(15) = 15, and a
    // 51-wide one gets 14.5, which rounds to 14.
    if (w < TThumbnailGrid::kBoxWidth && h < TThumbnailGrid::kBoxHeight - kCaptionBand)
    {
        // Small pictures at their own size, centred (halves to the even neighbour).
        const int left = RoundHalfEven((TThumbnailGrid::kBoxWidth - w) / 2.0);
        const int top = RoundHalfEven((TThumbnailGrid::kBoxHeight - h - kCaptionBand) / 2.0);
        return QRect(cell.left() + left, cell.top() + top, w, h);
    }
    // Larger ones fill the picture area along their longer side, centred.
    return QRect(cell.left() + (kPictureArea - w) / 2, cell.top() + (kPictureArea - h) / 2, w, h);
}

void TThumbnailView::ScrollToItem(std::size_t index)
{
    // Indices past the end are ignored.
    if (index >= m_list.Count())
        return;
    const int top = m_grid.CellTop(index);
    const int bottom = top + TThumbnailGrid::kBoxHeight + TThumbnailGrid::kSpacing;
    QScrollBar* bar = verticalScrollBar();
    // Keeps one spacing of gap visible above the row, or scrolls down just enough to show the row
    // and its gap below. A row already in view causes no scroll. Example: top 318, spacing 6,
    // value 400 gives value 312.
    if (top - TThumbnailGrid::kSpacing < bar->value())
        bar->setValue(top - TThumbnailGrid::kSpacing);
    else if (bottom > bar->value() + viewport()->height())
        bar->setValue(bottom - viewport()->height());
}

void TThumbnailView::UpdateGeometry()
{
    // Recomputed from the width, so the column count changes on resize.
    m_grid = TThumbnailGrid::ForWidth(viewport()->width());
    QScrollBar* bar = verticalScrollBar();
    const int content = m_grid.ContentHeight(m_list.Count());
    // The range is zero when everything fits, which lets the as-needed scroll bar hide. A page is
    // one viewport height, and a single step is a quarter row.
    bar->setRange(0, std::max(0, content - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(m_grid.pitchY / 4);
}

void TThumbnailView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Runs after the base class, so the viewport already has its new size.
    UpdateGeometry();
}

// The whole viewport is repainted instead of shifting pixels. That repaint also requests
// thumbnails for rows that just scrolled into view.
void TThumbnailView::scrollContentsBy(int, int)
{
    viewport()->update();
}

// ---- selection ----

bool TThumbnailView::IsSelected(std::size_t index) const
{
    return index < m_list.Count() && m_selected.count(m_list.Item(index).id) != 0;
}

std::vector<std::size_t> TThumbnailView::SelectedIndices() const
{
    // One pass maps each selected id to its index; the ordered ids are then mapped in selection
    // order. This relies on every id in m_selection still being in the list, which RemoveItems
    // maintains.
    std::unordered_map<std::uint64_t, std::size_t> indexOf;
    for (std::size_t i = 0; i < m_list.Count(); ++i)
        if (m_selected.count(m_list.Item(i).id) != 0)
            indexOf.emplace(m_list.Item(i).id, i);
    std::vector<std::size_t> indices;
    indices.reserve(m_selection.size());
    for (const std::uint64_t id : m_selection)
        indices.push_back(indexOf.at(id));
    return indices;
}

// List order, not selection order, for callers that need positions sorted.
std::vector<std::size_t> TThumbnailView::SelectedIndicesAscending() const
{
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < m_list.Count(); ++i)
        if (m_selected.count(m_list.Item(i).id) != 0)
            indices.push_back(i);
    return indices;
}

long TThumbnailView::CurrentIndex() const
{
    if (m_current == 0)
        return -1;
    // An id no longer in the list also gives -1.
    const auto index = m_list.IndexOf(m_current);
    return index ? static_cast<long>(*index) : -1;
}

// Every selection change ends here, so each one repaints and signals exactly once.
void TThumbnailView::SelectionEdited()
{
    viewport()->update();
    emit SelectionChanged();
}

void TThumbnailView::ClearSelection()
{
    m_selection.clear();
    m_selected.clear();
    m_current = 0;
    SelectionEdited();
}

void TThumbnailView::SelectAll()
{
    std::vector<std::size_t> all(m_list.Count());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    SetSelection(all);
}

void TThumbnailView::SelectOnly(std::size_t index)
{
    SetSelection({index});
}

void TThumbnailView::SetSelection(const std::vector<std::size_t>& indices, long current)
{
    // The index-based selection normalises the input, and ApplySelection stores the result as ids.
    ApplySelection(convert::TListSelection(m_list.Count(), indices, current));
}

convert::TListSelection TThumbnailView::Selection() const
{
    // An index-based snapshot for the convert rules. Edits to it have no effect until
    // ApplySelection.
    return convert::TListSelection(m_list.Count(), SelectedIndices(), CurrentIndex());
}

void TThumbnailView::ApplySelection(const convert::TListSelection& selection)
{
    m_selection.clear();
    m_selected.clear();
    m_current = 0;
    // Order() is in selection order; storing ids keeps that order through sorts and moves.
    for (const std::size_t index : selection.Order())
    {
        const std::uint64_t id = m_list.Item(index).id;
        m_selected.insert(id);
        m_selection.push_back(id);
    }
    // A negative current means no current item.
    if (selection.Current() >= 0)
        m_current = m_list.Item(static_cast<std::size_t>(selection.Current())).id;
    SelectionEdited();
}

// ---- thumbnails ----

bool TThumbnailView::HasThumbnail(std::size_t index) const
{
    // True for failed entries too, because they are stored in the same map.
    return index < m_list.Count() && m_thumbnails.count(m_list.Item(index).id) != 0;
}

bool TThumbnailView::ThumbnailFailed(std::size_t index) const
{
    if (index >= m_list.Count())
        return false;
    const auto it = m_thumbnails.find(m_list.Item(index).id);
    return it != m_thumbnails.end() && it->second.failed;
}

QSize TThumbnailView::ThumbnailSize(std::size_t index) const
{
    if (index >= m_list.Count())
        return {};
    const auto it = m_thumbnails.find(m_list.Item(index).id);
    // Failed entries report an empty size, like missing ones.
    if (it == m_thumbnails.end() || it->second.failed)
        return {};
    return it->second.size;
}

void TThumbnailView::RequestVisibleThumbnails()
{
    // With no items, no requests are made and the loader is not told to drop anything.
    if (m_list.IsEmpty())
        return;
    const int scroll = ScrollY();
    // Example with top 6, pitch 106, scroll 300 and height 250: firstRow is 294 / 106 = 2 and
    // lastRow is 544 / 106 = 5, which includes partly visible rows.
    const int firstRow = std::max(0, (scroll - m_grid.top) / m_grid.pitchY);
    const int lastRow = (scroll + viewport()->height() - m_grid.top) / m_grid.pitchY;
    const qreal ratio = devicePixelRatioF();
    // Requested in device pixels: 80 at ratio 1.25 gives 100, and at 1.5 gives 120.
    const int box = static_cast<int>(std::ceil(kPictureArea * ratio));
    std::set<std::uint64_t> visible;
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = 0; column < m_grid.columns; ++column)
        {
            const std::size_t index = static_cast<std::size_t>(row) * m_grid.columns + column;
            if (index >= m_list.Count())
                break;
            const convert::TPictureListItem& item = m_list.Item(index);
            visible.insert(item.id);
            // Any stored entry, failed ones included, suppresses a new request, so a failed
            // picture is not retried.
            if (m_thumbnails.count(item.id) == 0)
                m_loader->Request(item.id, item.path, item.frame, box, box);
        }
    // Items scrolled out of sight before their turn wait until they are seen again.
    m_loader->DropAllExcept(visible);
}

void TThumbnailView::OnThumbnailReady(quint64 id, const QImage& image, int fullWidth,
                                      int fullHeight)
{
    // Looked up by id, because items may have been removed or moved since the request.
    const auto index = m_list.IndexOf(id);
    if (!index)
        return; // the item is gone
    TThumbnail thumbnail;
    // A null image marks the item as unreadable, and DrawItem shows the unknown icon for it.
    thumbnail.failed = image.isNull();
    thumbnail.image = image;
    if (!thumbnail.failed)
    {
        if (fullWidth > 0 && fullHeight > 0)
        {
            // The picture shrunk into the picture area, never enlarged.
            const double scale = std::min(
                {1.0, double(kPictureArea) / fullWidth, double(kPictureArea) / fullHeight});
            thumbnail.size = QSize(std::max(1, int(std::lround(fullWidth * scale))),
                                   std::max(1, int(std::lround(fullHeight * scale))));
        }
        else
        {
            // Without a full size, the image's device pixels are divided by the ratio to get view
            // pixels.
            const qreal ratio = devicePixelRatioF();
            thumbnail.size = QSize(std::max(1, int(std::lround(image.width() / ratio))),
                                   std::max(1, int(std::lround(image.height() / ratio))));
        }
    }
    m_thumbnails[id] = std::move(thumbnail);
    convert::TPictureListItem& item = m_list.Item(*index);
    // Only fills an unknown size; a size from AppendFile or SetItemSize is kept.
    if (fullWidth > 0 && fullHeight > 0 && (item.width == 0 || item.height == 0))
    {
        item.width = fullWidth;
        item.height = fullHeight;
        emit PictureSizeLearned(*index);
    }
    // Widened to cover the selection frame, which reaches one pixel left and above the cell and
    // two pixels right and below it.
    viewport()->update(CellRect(*index).adjusted(-2, -2, 3, 3));
}

// ---- painting ----

void TThumbnailView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), Qt::white);
    painter.setFont(font());
    const int scroll = ScrollY();
    // The same row arithmetic as RequestVisibleThumbnails, limited to the exposed rectangle.
    const int firstRow = std::max(0, (event->rect().top() + scroll - m_grid.top) / m_grid.pitchY);
    const int lastRow = (event->rect().bottom() + scroll - m_grid.top) / m_grid.pitchY;
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = 0; column < m_grid.columns; ++column)
        {
            const std::size_t index = static_cast<std::size_t>(row) * m_grid.columns + column;
            if (index >= m_list.Count())
                break;
            DrawItem(painter, index, CellRect(index));
        }
    if (m_dragging && m_dropIndex >= 0)
    {
        // The insertion mark: a bar in the gap before the cell the items would land before.
        const std::size_t at = static_cast<std::size_t>(m_dropIndex);
        // Only a drop after the last item uses the previous cell's right side. Example with a gap
        // of 6: before a cell at left 100, the bar covers x 96 to 98, centred in the gap of 94 to
        // 99.
        const bool atRowEnd = at == m_list.Count() && at > 0;
        const QRect cell = atRowEnd ? CellRect(at - 1) : CellRect(at);
        const int gap = m_grid.pitchX - TThumbnailGrid::kBoxWidth;
        const int x = atRowEnd ? cell.right() + 1 + gap / 2 - 1 : cell.left() - gap / 2 - 1;
        painter.fillRect(QRect(x, cell.top(), 3, TThumbnailGrid::kBoxHeight), kSelectionColor);
    }
    // Each paint requests the loads for the visible items and drops requests that scrolled out of
    // view.
    RequestVisibleThumbnails();
}

void TThumbnailView::DrawItem(QPainter& painter, std::size_t index, const QRect& cell)
{
    const convert::TPictureListItem& item = m_list.Item(index);
    if (IsSelected(index))
    {
        // A frame two pixels wide from one pixel outside the box to two pixels beyond it.
        const QRect outer(cell.left() - 1, cell.top() - 1, cell.width() + 3, cell.height() + 3);
        painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), 2), kSelectionColor);
        painter.fillRect(QRect(outer.left(), outer.bottom() - 1, outer.width(), 2),
                         kSelectionColor);
        painter.fillRect(QRect(outer.left(), outer.top(), 2, outer.height()), kSelectionColor);
        painter.fillRect(QRect(outer.right() - 1, outer.top(), 2, outer.height()), kSelectionColor);
    }

    // A band 16 high whose bottom is two pixels above the cell bottom, inset two pixels on each
    // side. The caption is elided to its width.
    const QRect band(cell.left() + 2, cell.bottom() + 1 - 18, cell.width() - 4, 16);
    const QString caption = QString::fromStdString(item.Caption());
    painter.setPen(Qt::black);
    painter.drawText(band, Qt::AlignCenter,
                     painter.fontMetrics().elidedText(caption, Qt::ElideRight, band.width()));

    const QRect area(cell.left(), cell.top(), kPictureArea, kPictureArea);
    const auto found = m_thumbnails.find(item.id);
    // A missing entry draws the loading icon, and a failed entry draws the unknown icon.
    if (found == m_thumbnails.end() || found->second.failed)
    {
        DrawIcon(painter, area, found != m_thumbnails.end());
        return;
    }
    const TThumbnail& thumbnail = found->second;
    const QRect picture = PictureRect(index);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (item.rotation == 0)
    {
        // drawImage scales the device-pixel image into the view-pixel rectangle.
        painter.drawImage(picture, thumbnail.image);
        return;
    }
    // A turned picture: the square around the picture rectangle, turned about its centre
    // counter-clockwise, the uncovered corners white.
    const int side = std::max(picture.width(), picture.height());
    const QRect square(picture.left() - (side - picture.width()) / 2,
                       picture.top() - (side - picture.height()) / 2, side, side);
    painter.save();
    painter.setClipRect(square);
    painter.fillRect(square, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(QRectF(square).center());
    painter.rotate(-item.rotation);
    painter.translate(-QRectF(square).center());
    painter.drawImage(picture, thumbnail.image);
    painter.restore();
}

void TThumbnailView::DrawIcon(QPainter& painter, const QRect& area, bool failed)
{
    // The artwork is fetched at the view's device pixel ratio so it draws sharply.
    const QPixmap icon =
        kit::TArtwork::Pixmap(failed ? "thumb-unknown" : "thumb-loading", devicePixelRatioF());
    if (!icon.isNull())
    {
        // The icon is never drawn larger than the picture area.
        const QSize size = icon.deviceIndependentSize().toSize().boundedTo(area.size());
        QRect target(QPoint(), size);
        target.moveCenter(area.center());
        painter.drawPixmap(target, icon);
        return;
    }
    // No artwork: a plain frame, with a question mark for a picture that cannot be read.
    QRect target(0, 0, 48, 48);
    target.moveCenter(area.center());
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    // Shrunk by one pixel because a one-pixel outline is drawn one pixel past the rectangle's
    // right and bottom.
    painter.drawRect(target.adjusted(0, 0, -1, -1));
    if (failed)
        painter.drawText(target, Qt::AlignCenter, QStringLiteral("?"));
}

// ---- mouse ----

void TThumbnailView::MouseDown(QMouseEvent* event)
{
    // -1 over empty space goes to the click rules as is.
    const long i = ItemAt(event->position().toPoint());
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->button() == Qt::LeftButton)
    {
        convert::TListSelection selection = Selection();
        // Applied only when the rules report a change, so a click that changes nothing sends no
        // SelectionChanged.
        if (selection.LeftClick(i, SelectKeysOf(modifiers)))
            ApplySelection(selection);
        // Armed in every case; the drag starts once the mouse has moved far enough.
        m_dragArmed = true;
        m_pressPoint = event->position().toPoint();
    }
    else if (event->button() == Qt::RightButton)
    {
        convert::TListSelection selection = Selection();
        if (selection.RightClick(i))
            ApplySelection(selection);
        // The menu is requested even when the selection did not change.
        emit ContextMenuRequested(event->globalPosition().toPoint());
    }
}

void TThumbnailView::mousePressEvent(QMouseEvent* event)
{
    // A click gives the view keyboard focus, so later keys come here.
    setFocus(Qt::MouseFocusReason);
    MouseDown(event);
    event->accept();
}

void TThumbnailView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click counts as a press too.
    MouseDown(event);
    if (event->button() == Qt::LeftButton)
        emit DoubleClicked();
    event->accept();
}

void TThumbnailView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // With the left button up, a leftover arm, for example from a lost release, is cleared.
    if (!(event->buttons() & Qt::LeftButton))
    {
        m_dragArmed = false;
        return;
    }
    if (m_dragArmed && !m_dragging)
    {
        const QPoint moved = point - m_pressPoint;
        if (std::max(std::abs(moved.x()), std::abs(moved.y())) >= kDragThreshold)
            m_dragging = true;
    }
    if (m_dragging)
        UpdateDrag(point);
}

void TThumbnailView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
    {
        // Releasing after a real drag drops the items; a plain click only disarms.
        if (m_dragging)
            EndDrag(true);
        m_dragArmed = false;
    }
}

void TThumbnailView::UpdateDrag(QPoint point)
{
    // Near the top or bottom edge the list scrolls along.
    QScrollBar* bar = verticalScrollBar();
    // Scrolls a quarter row per mouse move within 16 pixels of an edge, so holding still stops the
    // scrolling.
    if (point.y() < 16)
        bar->setValue(bar->value() - m_grid.pitchY / 4);
    else if (point.y() > viewport()->height() - 16)
        bar->setValue(bar->value() + m_grid.pitchY / 4);
    // Computed after any scroll, so it uses the new scroll position.
    const std::size_t at = InsertionIndexAt(point);
    // Example with items 3 and 4 selected: inserting at 4 is refused and at 5 is accepted.
    // Dropping at the end is always allowed while something is selected.
    const bool accepted = !m_selection.empty() && (at >= m_list.Count() || !IsSelected(at));
    const long dropIndex = accepted ? static_cast<long>(at) : -1;
    // Repaints only when the mark moves.
    if (dropIndex != m_dropIndex)
    {
        m_dropIndex = dropIndex;
        viewport()->update();
    }
    viewport()->setCursor(accepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void TThumbnailView::EndDrag(bool drop)
{
    // Read before the reset below clears it.
    const long at = m_dropIndex;
    m_dragging = false;
    m_dragArmed = false;
    m_dropIndex = -1;
    viewport()->unsetCursor();
    viewport()->update();
    // ItemsMoved is sent only when MoveSelectedTo accepted the move.
    if (drop && at >= 0 && MoveSelectedTo(static_cast<std::size_t>(at)))
        emit ItemsMoved();
}

void TThumbnailView::DisarmDrag()
{
    // Ends a running drag without moving anything.
    if (m_dragging)
        EndDrag(false);
    m_dragArmed = false;
}

void TThumbnailView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    emit FocusEntered();
}

void TThumbnailView::focusOutEvent(QFocusEvent* event)
{
    // A window that takes the focus (a modal one) also takes the mouse: the press is over.
    if (event->reason() != Qt::PopupFocusReason)
        DisarmDrag();
    QAbstractScrollArea::focusOutEvent(event);
}

bool TThumbnailView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip)
    {
        // The position is in viewport coordinates, which matches what ItemAt expects.
        const auto* help = static_cast<QHelpEvent*>(event);
        const long i = ItemAt(help->pos());
        if (i >= 0)
            QToolTip::showText(help->globalPos(),
                               DisplayPath(m_list.Item(static_cast<std::size_t>(i)).path),
                               viewport(), CellRect(static_cast<std::size_t>(i)));
        else
        {
            QToolTip::hideText();
            // Ignored, yet still returned as handled, so the base class does not show a tooltip.
            event->ignore();
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// ---- keys ----

void TThumbnailView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    switch (event->key())
    {
    case Qt::Key_Delete:
        emit DeleteKeyPressed();
        return;
    case Qt::Key_Insert:
        emit InsertKeyPressed();
        return;
    case Qt::Key_A:
        // Only Alt+A is reported; every A press returns here without reaching the base class.
        if (modifiers & Qt::AltModifier)
            emit SelectAllKeyPressed();
        return; // Ctrl+A selects nothing
    case Qt::Key_V:
        // Auto-repeated presses are skipped, so a repeat cannot overwrite the Ctrl state recorded
        // at the real press.
        if (!event->isAutoRepeat())
            m_ctrlVDown = (modifiers & Qt::ControlModifier) != 0;
        break;
    case Qt::Key_Escape:
        // Escape cancels only a running drag; otherwise it goes on to the base class.
        if (m_dragging)
        {
            EndDrag(false);
            return;
        }
        break;
    case Qt::Key_F10:
    case Qt::Key_Menu:
        // The pop-up menu from the keyboard, as a right click on the current item.
        if (event->key() == Qt::Key_Menu || modifiers == Qt::ShiftModifier)
        {
            QPoint at = viewport()->rect().center();
            // With no current item, the menu opens at the viewport centre.
            if (const long current = CurrentIndex(); current >= 0)
            {
                const auto index = static_cast<std::size_t>(current);
                if (!IsSelected(index))
                    SelectOnly(index);
                ScrollToItem(index);
                at = CellRect(index).center();
            }
            emit ContextMenuRequested(viewport()->mapToGlobal(at));
            return;
        }
        break;
    default:
        if (const std::optional<convert::TListKey> key = ListKeyOf(event->key()))
        {
            MoveCurrent(*key, modifiers);
            return;
        }
        break;
    }
    // Keys not handled above go to the base class.
    QAbstractScrollArea::keyPressEvent(event);
}

void TThumbnailView::keyReleaseEvent(QKeyEvent* event)
{
    // Ctrl+V pastes when V comes up. Ctrl counts as held when it was down as V went down, as
    // many people let go of Ctrl first. X11 repeats a held key as release and press pairs:
    // only the real release pastes.
    if (event->key() == Qt::Key_V && !event->isAutoRepeat())
    {
        const bool withCtrl = (event->modifiers() & Qt::ControlModifier) || m_ctrlVDown;
        // Cleared on every real release of V, with or without Ctrl.
        m_ctrlVDown = false;
        if (withCtrl)
        {
            emit PasteKeyReleased();
            return;
        }
    }
    QAbstractScrollArea::keyReleaseEvent(event);
}

void TThumbnailView::MoveCurrent(convert::TListKey key, Qt::KeyboardModifiers modifiers)
{
    // The rows that fully fit in the viewport, at least one.
    const long pageRows = std::max(1, viewport()->height() / m_grid.pitchY);
    convert::TListSelection selection = Selection();
    const long target = selection.PressKey(key, SelectKeysOf(modifiers), m_grid.columns, pageRows);
    // A negative target means the key changed nothing, so there is no apply and no scroll.
    if (target < 0)
        return;
    ApplySelection(selection);
    ScrollToItem(static_cast<std::size_t>(target));
}

// ---- files dropped from other programs ----

void TThumbnailView::dragEnterEvent(QDragEnterEvent* event)
{
    // Only file lists are accepted. Moving items inside the view uses mouse events, not this drag
    // mechanism.
    if (TFileUris::HoldsFileList(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TThumbnailView::dragMoveEvent(QDragMoveEvent* event)
{
    if (TFileUris::HoldsFileList(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TThumbnailView::dropEvent(QDropEvent* event)
{
    std::vector<std::filesystem::path> kept;
    // Files without an accepted extension are silently left out.
    for (auto& path : TFileUris::PathsFromMimeData(event->mimeData()))
        if (imaging::HasAcceptedExtension(path)) // folders have none and are left out
            kept.push_back(std::move(path));
    // Accepted, and the signal sent, even when nothing was kept.
    event->acceptProposedAction();
    emit FilesDropped(kept);
}

} // namespace ui
