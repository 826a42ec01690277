/*
 * Exposes the thumbnail view to Qt's accessibility framework: a factory gives each TThumbnailView
 * a TThumbnailAccessible, which hands out one TThumbnailItemAccessible per picture, keyed by the
 * picture's id and registered with QAccessible so its handle stays stable. The list interface
 * keeps a snapshot of the id order, the selected ids and the current id. The view's ItemsChanged,
 * SelectionChanged and FocusEntered signals make it compare the view against that snapshot, send
 * the matching accessibility events and then update the snapshot. Item interfaces look up their
 * row by id on each query and answer as invalid once the picture or the view is gone.
 */
#include "ui/TThumbnailAccessible.h"

#include "ui/TThumbnailView.h"

#include <QAccessibleActionInterface>
#include <QFile>
#include <QMenu>
#include <QWindow>

#include <algorithm>

namespace ui
{

namespace
{

// Goes through the path's narrow string and Qt's file-name decoding to produce the text given as
// the item's description.
QString DisplayPath(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

// One picture of the list. It follows its item by id, so a reorder leaves it naming the same
// picture at its new place.
class TThumbnailItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // The view is held through a QPointer, so once the view is destroyed every query sees null and
    // the item reports itself invalid instead of touching freed memory.
    TThumbnailItemAccessible(TThumbnailView* view, std::uint64_t id) : m_view(view), m_id(id) {}

    bool isValid() const override { return !m_view.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }

    QAccessibleInterface* parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    // Each text is read afresh from the row the id occupies now; a removed picture gives empty
    // texts.
    QString text(QAccessible::Text kind) const override
    {
        const long index = Index();
        if (index < 0)
            return {};
        const convert::TPictureListItem& item =
            m_view->List().Item(static_cast<std::size_t>(index));
        switch (kind)
        {
        case QAccessible::Name:
            return QString::fromStdString(item.Caption());
        case QAccessible::Description:
            // The full path, as the tooltip shows it.
            return DisplayPath(item.path);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    // The cell comes in viewport coordinates and is moved to screen coordinates, which is what
    // assistive technology expects of rect().
    QRect rect() const override
    {
        const long index = Index();
        if (index < 0)
            return {};
        const QRect cell = m_view->CellRect(static_cast<std::size_t>(index));
        return QRect(m_view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    // A picture no longer in the list is marked invalid and nothing else. Focused needs both the
    // list's keyboard focus and this row being current; a cell that does not overlap the visible
    // viewport at all is offscreen, while a partly visible one is not.
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const long index = Index();
        if (index < 0)
        {
            state.invalid = true;
            return state;
        }
        const auto at = static_cast<std::size_t>(index);
        state.selectable = true;
        state.multiSelectable = true;
        state.extSelectable = true;
        state.focusable = true;
        state.selected = m_view->IsSelected(at);
        state.focused = m_view->hasFocus() && m_view->CurrentIndex() == index;
        const QRect cell = m_view->CellRect(at);
        if (!m_view->viewport()->rect().intersects(cell))
            state.offscreen = true;
        return state;
    }

    // Only the action interface is offered; other interface types give null.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // The commands of the pop-up menu, and the menu itself.
    QStringList actionNames() const override
    {
        // The first name is Qt's standard show-menu action, followed by the text of each visible,
        // non-separator menu command in menu order.
        QStringList names{showMenuAction()};
        if (QMenu* menu = m_view ? m_view->ItemMenu() : nullptr)
            for (const QAction* action : menu->actions())
                if (!action->isSeparator() && action->isVisible())
                    names.append(action->text());
        return names;
    }
    QString localizedActionDescription(const QString& name) const override { return name; }
    void doAction(const QString& name) override
    {
        const long index = Index();
        if (index < 0)
            return;
        const auto at = static_cast<std::size_t>(index);
        // As a right click on the item: an unselected item is selected alone first.
        if (!m_view->IsSelected(at))
            m_view->SelectOnly(at);
        // For the show-menu action the item is scrolled into view first, so the menu point (the
        // cell's centre mapped to the screen) lies on it.
        if (name == showMenuAction())
        {
            m_view->ScrollToItem(at);
            const QRect cell = m_view->CellRect(at);
            emit m_view->ContextMenuRequested(m_view->viewport()->mapToGlobal(cell.center()));
            return;
        }
        QMenu* menu = m_view->ItemMenu();
        if (!menu)
            return;
        // ItemMenuPrepared is emitted before the menu is searched; the first non-separator command
        // whose text equals the name is triggered, and a name matching none does nothing.
        emit m_view->ItemMenuPrepared();
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->text() == name)
            {
                action->trigger(); // nothing while it is disabled
                return;
            }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // A linear search for the id on each call, giving -1 when the view is gone or the picture was
    // removed; the methods that use the row check for -1 first.
    long Index() const
    {
        if (!m_view)
            return -1;
        const auto& items = m_view->List().Items();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].id == m_id)
                return static_cast<long>(i);
        return -1;
    }

    QPointer<TThumbnailView> m_view;
    std::uint64_t m_id;
};

// The factory for QAccessible: it answers only for objects whose class name is TThumbnailView's
// and that cast to it, and returns null otherwise so other factories or Qt's defaults serve.
QAccessibleInterface* ThumbnailInterface(const QString& className, QObject* object)
{
    if (className != QLatin1String(TThumbnailView::staticMetaObject.className()))
        return nullptr;
    auto* view = qobject_cast<TThumbnailView*>(object);
    return view ? new TThumbnailAccessible(view) : nullptr;
}

} // namespace

// Starts with a snapshot of the view's id order, selection and current picture, so the first
// signal compares against what the list held at creation and announces only the difference. The
// view is the context of the connections, so they end with the view; the destructor also breaks
// them, because this interface may go first.
TThumbnailAccessible::TThumbnailAccessible(TThumbnailView* view)
    : QAccessibleWidget(view, QAccessible::List)
{
    for (const auto& item : view->List().Items())
        m_order.push_back(item.id);
    for (const std::size_t index : view->SelectedIndices())
        m_selected.insert(view->List().Item(index).id);
    const long current = view->CurrentIndex();
    if (current >= 0)
        m_current = view->List().Item(static_cast<std::size_t>(current)).id;
    m_connections = {
        QObject::connect(view, &TThumbnailView::ItemsChanged, view, [this] { ItemsChanged(); }),
        QObject::connect(view, &TThumbnailView::SelectionChanged, view,
                         [this] { SelectionChanged(); }),
        QObject::connect(view, &TThumbnailView::FocusEntered, view, [this] { FocusMoved(true); }),
    };
}

TThumbnailAccessible::~TThumbnailAccessible()
{
    // The connections and the items end with this interface.
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
    // A handle whose interface QAccessible no longer knows is skipped rather than deleted twice.
    for (const auto& [id, accessibleId] : m_items)
        if (QAccessible::accessibleInterface(accessibleId))
            QAccessible::deleteAccessibleInterface(accessibleId);
}

// The static flag keeps a second call from installing the same factory again.
void TThumbnailAccessible::Install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&ThumbnailInterface);
}

TThumbnailView* TThumbnailAccessible::View() const
{
    return static_cast<TThumbnailView*>(widget());
}

int TThumbnailAccessible::childCount() const
{
    return static_cast<int>(View()->Count());
}

// Registration gives QAccessible the interface and returns a stable handle; the map keeps only
// that handle, so a handle whose interface has since been deleted is noticed here and replaced by
// a fresh registration. m_items is mutable because const queries such as child() create items on
// demand.
QAccessibleInterface* TThumbnailAccessible::ItemInterface(std::uint64_t id) const
{
    const auto found = m_items.find(id);
    if (found != m_items.end())
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(found->second))
            return known;
    auto* item = new TThumbnailItemAccessible(View(), id);
    m_items[id] = QAccessible::registerAccessibleInterface(item);
    return item;
}

// Out-of-range rows give null; a valid row is turned into its picture's id, so asking twice for
// the same picture returns the same interface.
QAccessibleInterface* TThumbnailAccessible::child(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= View()->Count())
        return nullptr;
    return ItemInterface(View()->List().Item(static_cast<std::size_t>(index)).id);
}

long TThumbnailAccessible::IndexOfId(std::uint64_t id) const
{
    const auto& items = View()->List().Items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].id == id)
            return static_cast<long>(i);
    return -1;
}

// Finds the child among the registered items by comparing interfaces, then gets its current row by
// id; an interface not made by this list, or one whose picture has left, gives -1.
int TThumbnailAccessible::indexOfChild(const QAccessibleInterface* childInterface) const
{
    for (const auto& [id, accessibleId] : m_items)
        if (QAccessible::accessibleInterface(accessibleId) == childInterface)
            return static_cast<int>(IndexOfId(id));
    return -1;
}

// x and y are screen coordinates; they are mapped into the viewport before the hit test.
QAccessibleInterface* TThumbnailAccessible::childAt(int x, int y) const
{
    const QPoint point = View()->viewport()->mapFromGlobal(QPoint(x, y));
    const long index = View()->ItemAt(point);
    return index >= 0 ? child(static_cast<int>(index)) : nullptr;
}

// Adds the list's multiple and extended selection flags to the widget's own state.
QAccessible::State TThumbnailAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.multiSelectable = true;
    state.extSelectable = true;
    return state;
}

// Compares the view's ids with m_order in three passes. Example: before A,B,C and now C,A,D. B is
// removed (its event sent, its interface deleted, its selection forgotten) and D is created. The
// kept ids in the old order, A,C, differ from their new order, C,A, so one reorder event goes out
// for the list. An insertion alone keeps the relative order of the others and sends no reorder.
void TThumbnailAccessible::ItemsChanged()
{
    std::vector<std::uint64_t> order;
    for (const auto& item : View()->List().Items())
        order.push_back(item.id);
    const std::unordered_set<std::uint64_t> now(order.begin(), order.end());
    const std::unordered_set<std::uint64_t> before(m_order.begin(), m_order.end());

    // Removed pictures: their interfaces say goodbye, then go.
    for (const std::uint64_t id : m_order)
        if (now.count(id) == 0)
        {
            m_selected.erase(id);
            const auto found = m_items.find(id);
            if (found == m_items.end())
                continue;
            // The destroyed event is sent while the interface still exists, and only then is it
            // deleted.
            if (QAccessibleInterface* gone = QAccessible::accessibleInterface(found->second))
            {
                QAccessibleEvent event(gone, QAccessible::ObjectDestroyed);
                QAccessible::updateAccessibility(&event);
                QAccessible::deleteAccessibleInterface(found->second);
            }
            m_items.erase(found);
        }
    // Added pictures.
    for (const std::uint64_t id : order)
        if (before.count(id) == 0)
        {
            // ItemInterface makes and registers the new item, so the event has an interface to
            // name.
            QAccessibleEvent event(ItemInterface(id), QAccessible::ObjectCreated);
            QAccessible::updateAccessibility(&event);
        }
    // The same pictures in another order.
    std::vector<std::uint64_t> kept;
    for (const std::uint64_t id : m_order)
        if (now.count(id) != 0)
            kept.push_back(id);
    std::vector<std::uint64_t> keptNow;
    for (const std::uint64_t id : order)
        if (before.count(id) != 0)
            keptNow.push_back(id);
    m_order = std::move(order);
    if (kept != keptNow)
    {
        QAccessibleEvent event(View(), QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

// Compares the selected ids with m_selected. An id that left the selection but is also gone from
// the list gets no removal event, so no interface is made for a missing picture. FocusMoved runs
// afterwards, so a move of the current picture that came with this selection change is announced
// too.
void TThumbnailAccessible::SelectionChanged()
{
    TThumbnailView* view = View();
    std::unordered_set<std::uint64_t> now;
    for (const std::size_t index : view->SelectedIndices())
        now.insert(view->List().Item(index).id);
    for (const std::uint64_t id : m_selected)
        if (now.count(id) == 0 && IndexOfId(id) >= 0)
        {
            QAccessibleEvent event(ItemInterface(id), QAccessible::SelectionRemove);
            QAccessible::updateAccessibility(&event);
        }
    for (const std::uint64_t id : now)
        if (m_selected.count(id) == 0)
        {
            QAccessibleEvent event(ItemInterface(id), QAccessible::SelectionAdd);
            QAccessible::updateAccessibility(&event);
        }
    m_selected = std::move(now);
    FocusMoved(false);
}

// Id 0 stands for no current picture. m_current is updated even while the list lacks the focus, so
// a later focus entry on the same picture is announced through focusEntered rather than as a move.
void TThumbnailAccessible::FocusMoved(bool focusEntered)
{
    TThumbnailView* view = View();
    const long current = view->CurrentIndex();
    const std::uint64_t id =
        current >= 0 ? view->List().Item(static_cast<std::size_t>(current)).id : 0;
    const bool moved = id != m_current;
    m_current = id;
    // The current picture is announced while the list has the focus: when it moves, and when
    // the focus comes into the list.
    if (id == 0 || !view->hasFocus() || (!moved && !focusEntered))
        return;
    QAccessibleEvent event(ItemInterface(id), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

} // namespace ui
