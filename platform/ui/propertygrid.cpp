/*
 * Shows id-keyed rows of captions and values in a tree, and lets the user edit them through
 * editors made by a delegate. m_entries maps each id to a record that pairs the tree item with its
 * typed state, and the setters change that record and then redraw the item from it. An edit
 * travels from the delegate's createEditor and setEditorData to setModelData, which stores the
 * value and leaves the id in m_pending; the grid's closeEditor then passes that id to committed,
 * which tells the owner. Check rows skip the editor and go through toggle to committed. m_building
 * marks expansions made by code, so that only the user's own are remembered.
 */
#include "propertygrid.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {
// Each item carries its row id under this role in column 0, where idOf reads it back.
constexpr int kIdRole = Qt::UserRole + 17;
// The usual width of the caption column.
constexpr int kCaptionWidth = 130;
const QColor kHighlight(224, 254, 8);
const QColor kHighlightText(0, 0, 255);
const QColor kCategoryBack(232, 232, 232);

QString numberText(double v)
{
    return QString::number(v, 'g', 15);
}
} // namespace

CVor_PropertyGrid::CVor_PropertyGrid(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    // Picture rows are taller than the others (see sizeHint); with uniform heights Qt would give
    // all rows the height of one.
    setUniformRowHeights(false);
    setAlternatingRowColors(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Qt starts no editor by itself. Editing begins only where this class calls editItem, so the
    // press and key handlers decide which rows open one.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(0, QHeaderView::Interactive);
    header()->setMinimumSectionSize(24);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setColumnWidth(0, kCaptionWidth);
    // A view does not own its delegate; the grid is passed as the parent, so the delegate is
    // deleted with it.
    setItemDelegate(new CVor_PropertyGridDelegate(this));
    // Only expansions made while m_building is false count as the user's. Code that expands rows
    // must set the flag first, or its own choice would be remembered as the user's and win over
    // later defaults.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* it) {
        if (!m_building)
            if (int id = idOf(it))
                m_userExpanded[id] = true;
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* it) {
        if (!m_building)
            if (int id = idOf(it))
                m_userExpanded[id] = false;
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem*) {
        if (now)
            Q_EMIT selectionMoved(idOf(now));
    });
}

CVor_PropertyGrid::~CVor_PropertyGrid() = default;

void CVor_PropertyGrid::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    fitColumns();
}

// The base runs first because it sets the scroll bar ranges; fitColumns then sizes the columns and
// puts the horizontal position back to 0.
void CVor_PropertyGrid::updateGeometries()
{
    QTreeWidget::updateGeometries();
    fitColumns();
}

void CVor_PropertyGrid::fitColumns()
{
    // Captions take their usual width while the values keep at least 40 % of the pane; the two
    // together fill the pane and no more.
    const int room = viewport()->width();
    const int least = header()->minimumSectionSize();
    // For a room of 400 the caption gets 130 and the value 270. For 200 it gets 120, leaving 80,
    // which is 40 %. For 30 both columns stop at the minimum of 24, so together they exceed the
    // pane.
    const int caption = std::max(least, std::min(kCaptionWidth, room * 6 / 10));
    // Widths are set only when they differ, since resizing a section can lead the view back to
    // updateGeometries and so to this method.
    if (columnWidth(0) != caption)
        setColumnWidth(0, caption);
    const int value = std::max(least, room - caption);
    if (columnWidth(1) != value)
        header()->resizeSection(1, value);
    if (horizontalScrollBar()->value() != 0)
        horizontalScrollBar()->setValue(0);
}

void CVor_PropertyGrid::scrollContentsBy(int dx, int dy)
{
    // Sideways scrolling (showing a value cell that does not fit) is undone at once.
    QTreeWidget::scrollContentsBy(dx, dy);
    // Setting the bar to 0 enters this method once more with the opposite dx; that inner call
    // finds the value at 0 and the recursion ends.
    if (horizontalScrollBar()->value() != 0)
        horizontalScrollBar()->setValue(0);
}

// Items and entries must go together, because each entry holds a bare pointer to its item. An edit
// still waiting in m_pending is dropped without a notification.
void CVor_PropertyGrid::clearItems()
{
    m_building = true;
    m_pending = 0;
    clear();
    m_editor = nullptr;
    m_entries.clear();
    m_building = false;
}

// Null for an unknown id. The pointer stays valid while other rows are added, since std::map does
// not move its elements, but not after forget or clearItems has erased the row.
CVor_PropertyGrid::Entry* CVor_PropertyGrid::entry(int id)
{
    auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : &it->second;
}

const CVor_PropertyGrid::Entry* CVor_PropertyGrid::entry(int id) const
{
    auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : &it->second;
}

// The common step behind every kind of row. Id 0 is refused because idOf returns 0 for "no row"
// and m_pending uses 0 for "nothing to report"; a duplicate id or an unknown parent also gives
// null, before anything is created.
QTreeWidgetItem* CVor_PropertyGrid::add(int id, Kind kind, const QString& caption, int parentId)
{
    if (id == 0 || m_entries.count(id))
        return nullptr;
    Entry* parent = nullptr;
    if (parentId != 0) {
        parent = entry(parentId);
        if (!parent)
            return nullptr;
    }
    auto* it = parent ? new QTreeWidgetItem(parent->item) : new QTreeWidgetItem(this);
    it->setData(0, kIdRole, id);
    it->setText(0, caption);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    Entry& e = m_entries[id];
    e.item = it;
    e.kind = kind;
    // A category gets its expanded state before it has any children, so the wish is kept in
    // wantExpanded and applied again here as each child arrives.
    if (parent && parent->wantExpanded) {
        m_building = true;
        parent->item->setExpanded(true);
        m_building = false;
    }
    return it;
}

QTreeWidgetItem* CVor_PropertyGrid::addCategory(int id, const QString& caption, int parentId, bool expanded)
{
    QTreeWidgetItem* it = add(id, Category, caption, parentId);
    if (!it)
        return nullptr;
    QFont f = it->font(0);
    f.setBold(true);
    it->setFont(0, f);
    // Spanning works only on an item that is already in a tree, so this has to come after add.
    it->setFirstColumnSpanned(true);
    it->setBackground(0, kCategoryBack);
    it->setBackground(1, kCategoryBack);
    // The state the user last gave this id beats the argument. If the user collapses category 7
    // and the owner then calls clearItems and adds 7 again with expanded true, it comes back
    // collapsed.
    setItemExpanded(id, expanded, true);
    return it;
}

QTreeWidgetItem* CVor_PropertyGrid::addItem(int id, Kind kind, const QString& caption, const QString& value,
                                            int parentId)
{
    QTreeWidgetItem* it = add(id, kind, caption, parentId);
    if (!it)
        return nullptr;
    Entry& e = m_entries[id];
    switch (kind) {
    case Number:
        // The text is shown as given and parsed separately: "2.50" stays "2.50" on screen while
        // number is 2.5. Text that does not parse gives 0.
        e.number = value.toDouble();
        it->setText(1, value);
        break;
    case Check:
        e.checked = value == QLatin1String("1");
        break;
    case Button:
        it->setText(1, value);
        it->setTextAlignment(1, Qt::AlignCenter);
        break;
    default:
        it->setText(1, value);
    }
    applyLook(e);
    return it;
}

// The row is first made with an empty value, then the choices and the chosen value are stored
// before showChoice looks one up in the other.
QTreeWidgetItem* CVor_PropertyGrid::addCombo(int id, const QString& caption, const std::vector<Choice>& choices,
                                             int value, int parentId)
{
    QTreeWidgetItem* it = addItem(id, Combo, caption, QString(), parentId);
    if (!it)
        return nullptr;
    Entry& e = m_entries[id];
    e.choices = choices;
    e.choice = value;
    e.hasChoice = true;
    showChoice(e);
    return it;
}

QTreeWidgetItem* CVor_PropertyGrid::addCheck(int id, const QString& caption, bool checked, int parentId)
{
    QTreeWidgetItem* it = addItem(id, Check, caption, QString(), parentId);
    // addItem has already drawn an unchecked box for the empty value, so setChecked may return
    // early when checked is false.
    if (it)
        setChecked(id, checked);
    return it;
}

QTreeWidgetItem* CVor_PropertyGrid::item(int id) const
{
    const Entry* e = entry(id);
    return e ? e->item : nullptr;
}

int CVor_PropertyGrid::idOf(const QTreeWidgetItem* it) const
{
    return it ? it->data(0, kIdRole).toInt() : 0;
}

// An unknown id also reports Text; contains tells the two cases apart.
CVor_PropertyGrid::Kind CVor_PropertyGrid::kind(int id) const
{
    const Entry* e = entry(id);
    return e ? e->kind : Text;
}

// Derives the shown text and icon of a combo row from choices, choice and icons. The first choice
// with a matching value wins if values repeat.
void CVor_PropertyGrid::showChoice(Entry& e)
{
    QString text;
    bool found = false;
    if (e.hasChoice)
        for (const Choice& c : e.choices)
            if (c.value == e.choice) {
                text = c.text;
                found = true;
                break;
            }
    // With no match the row becomes unselected and choice() gives its fallback, though the old
    // number stays in e.choice. showChoice does not set hasChoice again by itself; setChoice,
    // addCombo or a user's pick does.
    if (!found)
        e.hasChoice = false;
    if (e.item->text(1) != text)
        e.item->setText(1, text);
    auto icon = found ? e.icons.find(e.choice) : e.icons.end();
    const bool hadIcon = e.item->data(1, Qt::DecorationRole).isValid();
    if (icon != e.icons.end())
        e.item->setData(1, Qt::DecorationRole, QVariant(icon->second));
    else if (hadIcon)
        e.item->setData(1, Qt::DecorationRole, QVariant());
}

// Rebuilds colours, check box and flags from the entry, so a setter changes its field and calls
// this instead of styling the item itself. For the caption, highlighting beats captionColor, which
// beats the read-only grey, which beats the palette's text colour.
void CVor_PropertyGrid::applyLook(Entry& e)
{
    QTreeWidgetItem* it = e.item;
    const QPalette pal = palette();
    const QColor text = e.readOnly ? pal.color(QPalette::Disabled, QPalette::Text) : pal.color(QPalette::Text);
    it->setForeground(1, text);
    QColor caption = e.readOnly ? text : pal.color(QPalette::Text);
    if (e.captionColor.isValid())
        caption = e.captionColor;
    if (e.highlighted)
        caption = kHighlightText;
    it->setForeground(0, caption);
    // Categories keep the grey back that addCategory gave them; other rows get an empty brush when
    // not highlighted, which restores the view's own background.
    if (e.kind != Category) {
        const QBrush back = e.highlighted ? QBrush(kHighlight) : QBrush();
        it->setBackground(0, back);
        it->setBackground(1, back);
    }
    if (e.kind == Check)
        it->setData(1, Qt::CheckStateRole, e.checked ? Qt::Checked : Qt::Unchecked);
    // The flags are replaced as a whole. ItemIsUserCheckable is left out, so Qt does not flip a
    // check box on a click and the change goes through toggle, which also notifies. Without
    // ItemIsEditable the view would refuse editItem.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (hasEditor(e))
        flags |= Qt::ItemIsEditable;
    it->setFlags(flags);
}

// The one test for whether a row can open an editor. It governs the item flags, editValue, the
// mouse and key handlers, and is asked again by the delegate when it creates an editor and when it
// writes back.
bool CVor_PropertyGrid::hasEditor(const Entry& e) const
{
    return !e.readOnly && e.editable && (e.kind == Text || e.kind == Number || e.kind == Combo);
}

// A number row parses the text as well as showing it, and a check row takes "1" as checked and
// anything else as unchecked. On a combo row only the shown text changes; selecting goes through
// setChoice.
void CVor_PropertyGrid::setValue(int id, const QString& text)
{
    Entry* e = entry(id);
    if (!e)
        return;
    if (e->kind == Number)
        e->number = text.toDouble();
    if (e->kind == Check) {
        setChecked(id, text == QLatin1String("1"));
        return;
    }
    if (e->item->text(1) != text)
        e->item->setText(1, text);
}

QString CVor_PropertyGrid::value(int id) const
{
    const Entry* e = entry(id);
    if (!e)
        return QString();
    // Check rows keep no text in the value column, so their state is given in the same "1" form
    // that addItem and setValue accept.
    if (e->kind == Check)
        return e->checked ? QStringLiteral("1") : QStringLiteral("0");
    return e->item->text(1);
}

// The entry keeps the full double while the cell shows 15 digits: 1/3 is shown as
// 0.333333333333333, but number() still returns the unrounded value.
void CVor_PropertyGrid::setNumber(int id, double number)
{
    if (Entry* e = entry(id)) {
        e->number = number;
        const QString text = numberText(number);
        if (e->item->text(1) != text)
            e->item->setText(1, text);
    }
}

double CVor_PropertyGrid::number(int id) const
{
    const Entry* e = entry(id);
    return e ? e->number : 0.0;
}

// The selection survives only if its value is in the new list. With 2 selected, a list of 1 and 3
// leaves the row blank, and a later list of 1 and 2 leaves it blank too until setChoice is called.
void CVor_PropertyGrid::setChoices(int id, const std::vector<Choice>& choices)
{
    if (Entry* e = entry(id)) {
        e->choices = choices;
        showChoice(*e);
    }
}

void CVor_PropertyGrid::setChoice(int id, int value)
{
    if (Entry* e = entry(id)) {
        e->choice = value;
        e->hasChoice = true;
        showChoice(*e);
    }
}

int CVor_PropertyGrid::choice(int id, int fallback) const
{
    const Entry* e = entry(id);
    return e && e->hasChoice ? e->choice : fallback;
}

void CVor_PropertyGrid::setChecked(int id, bool checked)
{
    if (Entry* e = entry(id)) {
        if (e->kind == Check && e->checked == checked)
            return;
        e->checked = checked;
        applyLook(*e);
    }
}

bool CVor_PropertyGrid::isChecked(int id) const
{
    const Entry* e = entry(id);
    return e && e->checked;
}

// The pixmap goes into the same decoration role that showChoice uses for choice icons; sizeHint
// reads it from there to make the row tall enough.
void CVor_PropertyGrid::setPicture(int id, const QPixmap& picture)
{
    if (Entry* e = entry(id))
        e->item->setData(1, Qt::DecorationRole, picture);
}

void CVor_PropertyGrid::setCaption(int id, const QString& caption)
{
    if (Entry* e = entry(id))
        if (e->item->text(0) != caption)
            e->item->setText(0, caption);
}

QString CVor_PropertyGrid::caption(int id) const
{
    const Entry* e = entry(id);
    return e ? e->item->text(0) : QString();
}

void CVor_PropertyGrid::setCaptionColor(int id, const QColor& color)
{
    if (Entry* e = entry(id)) {
        e->captionColor = color;
        applyLook(*e);
    }
}

void CVor_PropertyGrid::setChoiceIcon(int id, int value, const QIcon& icon)
{
    if (Entry* e = entry(id)) {
        if (icon.isNull())
            e->icons.erase(value);
        else
            e->icons[value] = icon;
        // The icon may belong to the choice now selected, so a combo row is refreshed at once.
        if (e->kind == Combo)
            showChoice(*e);
    }
}

QIcon CVor_PropertyGrid::valueIcon(int id) const
{
    const Entry* e = entry(id);
    if (!e)
        return QIcon();
    const QVariant v = e->item->data(1, Qt::DecorationRole);
    return v.canConvert<QIcon>() ? v.value<QIcon>() : QIcon();
}

void CVor_PropertyGrid::setSuggestions(int id, const QStringList& texts)
{
    if (Entry* e = entry(id))
        e->suggestions = texts;
}

void CVor_PropertyGrid::setItemButton(int id, const QString& text, bool enabled)
{
    if (Entry* e = entry(id)) {
        e->buttonText = text;
        e->buttonEnabled = enabled;
        // The button is painted by the delegate and is not part of the item's data, so Qt sees no
        // change and the row must be repainted by hand.
        viewport()->update(visualItemRect(e->item));
    }
}

void CVor_PropertyGrid::setItemButtonEnabled(int id, bool enabled)
{
    Entry* e = entry(id);
    if (e && e->buttonEnabled != enabled) {
        e->buttonEnabled = enabled;
        viewport()->update(visualItemRect(e->item));
    }
}

bool CVor_PropertyGrid::hasItemButton(int id) const
{
    const Entry* e = entry(id);
    return e && !e->buttonText.isEmpty();
}

bool CVor_PropertyGrid::isItemButtonEnabled(int id) const
{
    const Entry* e = entry(id);
    return e && !e->buttonText.isEmpty() && e->buttonEnabled;
}

// Places the button at the right end of a cell, for painting, hit testing and editor placement
// alike, so the three agree. A cell from x 130 with width 100 has right() 229; a text 26 wide
// gives w = 40 and a button from 190 to 229. The + 1 is there because right() is the last pixel
// inside.
QRect CVor_PropertyGrid::buttonRectIn(const QRect& cell, const Entry& e) const
{
    if (e.buttonText.isEmpty() || cell.isEmpty())
        return QRect();
    // A text wider than the cell is held to the cell's width, so the button never reaches into the
    // caption column.
    const int w = std::min(cell.width(), fontMetrics().horizontalAdvance(e.buttonText) + 14);
    return QRect(cell.right() - w + 1, cell.top() + 1, w, cell.height() - 2);
}

QRect CVor_PropertyGrid::itemButtonRect(int id) const
{
    const Entry* e = entry(id);
    if (!e || e->item->isHidden())
        return QRect();
    return buttonRectIn(visualRect(indexFromItem(e->item, 1)), *e);
}

// Erases the entries of a whole subtree, children first, without deleting items. It must run
// before the items are deleted, because the ids are read from them. m_userExpanded is left alone,
// so a category added again under the same id regains its state.
void CVor_PropertyGrid::forget(QTreeWidgetItem* it)
{
    for (int i = 0; i < it->childCount(); ++i)
        forget(it->child(i));
    m_entries.erase(idOf(it));
}

void CVor_PropertyGrid::removeChildren(int id)
{
    Entry* e = entry(id);
    if (!e)
        return;
    m_building = true;
    const QList<QTreeWidgetItem*> children = e->item->takeChildren();
    for (QTreeWidgetItem* c : children) {
        forget(c);
        delete c;
    }
    m_building = false;
}

std::vector<int> CVor_PropertyGrid::childIds(int id) const
{
    std::vector<int> ids;
    if (id == 0) {
        for (int i = 0; i < topLevelItemCount(); ++i)
            ids.push_back(idOf(topLevelItem(i)));
    } else if (const Entry* e = entry(id)) {
        for (int i = 0; i < e->item->childCount(); ++i)
            ids.push_back(idOf(e->item->child(i)));
    }
    return ids;
}

void CVor_PropertyGrid::setToolTip(int id, const QString& tip)
{
    if (Entry* e = entry(id))
        if (e->item->toolTip(0) != tip) {
            e->item->setToolTip(0, tip);
            e->item->setToolTip(1, tip);
        }
}

void CVor_PropertyGrid::setReadOnly(int id, bool readOnly)
{
    if (Entry* e = entry(id))
        if (e->readOnly != readOnly) {
            e->readOnly = readOnly;
            applyLook(*e);
        }
}

bool CVor_PropertyGrid::isReadOnly(int id) const
{
    const Entry* e = entry(id);
    return e && e->readOnly;
}

void CVor_PropertyGrid::setEditable(int id, bool editable)
{
    if (Entry* e = entry(id)) {
        e->editable = editable;
        applyLook(*e);
    }
}

bool CVor_PropertyGrid::isEditable(int id) const
{
    const Entry* e = entry(id);
    return e && hasEditor(*e);
}

void CVor_PropertyGrid::setItemHidden(int id, bool hidden)
{
    if (Entry* e = entry(id))
        if (e->item->isHidden() != hidden)
            e->item->setHidden(hidden);
}

bool CVor_PropertyGrid::isItemHidden(int id) const
{
    const Entry* e = entry(id);
    return e && e->item->isHidden();
}

void CVor_PropertyGrid::setHighlighted(int id, bool highlighted)
{
    if (Entry* e = entry(id)) {
        e->highlighted = highlighted;
        applyLook(*e);
    }
}

bool CVor_PropertyGrid::isHighlighted(int id) const
{
    const Entry* e = entry(id);
    return e && e->highlighted;
}

void CVor_PropertyGrid::setItemExpanded(int id, bool expanded, bool keepUserState)
{
    Entry* e = entry(id);
    if (!e)
        return;
    // With keepUserState a remembered state replaces the argument. Without it the memory is
    // erased, so the explicit state holds until the user expands or collapses the row again.
    if (keepUserState) {
        auto it = m_userExpanded.find(id);
        if (it != m_userExpanded.end())
            expanded = it->second;
    } else {
        m_userExpanded.erase(id);
    }
    e->wantExpanded = expanded;
    m_building = true;
    e->item->setExpanded(expanded);
    m_building = false;
}

bool CVor_PropertyGrid::isItemExpanded(int id) const
{
    const Entry* e = entry(id);
    return e && e->item->isExpanded();
}

void CVor_PropertyGrid::bindToParent(int id)
{
    // A top-level row has no parent item, idOf gives 0 for it, and it stays unbound.
    if (Entry* e = entry(id))
        e->bound = idOf(e->item->parent()) != 0;
}

void CVor_PropertyGrid::selectItem(int id)
{
    if (Entry* e = entry(id))
        setCurrentItem(e->item, 1);
}

int CVor_PropertyGrid::selectedId() const
{
    return idOf(currentItem());
}

// The two signals take the same path as an editor closing by itself: the first leads to
// setModelData, the second to the grid's closeEditor. The owner has therefore been notified of a
// changed value by the time this returns.
void CVor_PropertyGrid::commitEdit()
{
    if (m_editor) {
        QWidget* editor = m_editor;
        // The delegate writes the value back and closes the editor.
        Q_EMIT static_cast<QAbstractItemDelegate*>(itemDelegate())->commitData(editor);
        Q_EMIT static_cast<QAbstractItemDelegate*>(itemDelegate())->closeEditor(editor);
    }
}

bool CVor_PropertyGrid::editValue(int id)
{
    Entry* e = entry(id);
    if (!e || !hasEditor(*e) || e->item->isHidden())
        return false;
    setCurrentItem(e->item, 1);
    editItem(e->item, 1);
    // createEditor sets m_editor, so a non-null pointer shows that an editor is open.
    return m_editor != nullptr;
}

// Reporting goes up one level only: a bound child reports its parent, and whether that parent is
// itself bound is not looked at.
void CVor_PropertyGrid::committed(int id)
{
    Entry* e = entry(id);
    if (!e)
        return;
    if (e->bound) {
        // The parent's id is read before the handler runs, and e is not used after it, because the
        // handler may remove or rebuild rows.
        const int parentId = idOf(e->item->parent());
        if (m_childHandler)
            m_childHandler(parentId, id);
        Q_EMIT itemChanged(parentId);
        return;
    }
    // This is the class's own signal with an id, which hides QTreeWidget's itemChanged for items
    // and columns. The inherited one can still fire when a setter changes an item.
    Q_EMIT itemChanged(id);
}

// The editor is closed before the owner hears of the edit, so a handler that rebuilds the grid
// does not do so under an open editor. A cancelled edit never reached setModelData, leaves
// m_pending at 0 and reports nothing.
void CVor_PropertyGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTreeWidget::closeEditor(editor, hint);
    if (const int id = m_pending) {
        // Cleared before the call, so that a handler which opens and closes another editor does
        // not cause the same edit to be reported twice.
        m_pending = 0;
        committed(id);
    }
}

void CVor_PropertyGrid::toggle(int id)
{
    Entry* e = entry(id);
    if (!e || e->readOnly || e->kind != Check)
        return;
    e->checked = !e->checked;
    // State and look are updated before the notification, so a handler that calls isChecked gets
    // the new value.
    applyLook(*e);
    committed(id);
}

void CVor_PropertyGrid::mousePressEvent(QMouseEvent* event)
{
    QTreeWidgetItem* it = itemAt(event->position().toPoint());
    const int column = columnAt(event->position().toPoint().x());
    if (it && event->button() == Qt::LeftButton && column == 1) {
        // The push button inside a value cell is tested first. A press on it selects the row but
        // never reaches the base class, so it opens no editor and toggles nothing, even when the
        // button is disabled. Only buttonEnabled decides here; a read-only row can still have a
        // working button.
        const int id = idOf(it);
        if (const Entry* e = entry(id))
            if (itemButtonRect(id).contains(event->position().toPoint())) {
                setCurrentItem(it, 1);
                if (e->buttonEnabled)
                    Q_EMIT buttonClicked(id);
                return;
            }
    }
    // The base makes the pressed row current before its value is toggled or edited. A press in the
    // caption column goes no further than that.
    QTreeWidget::mousePressEvent(event);
    if (!it || event->button() != Qt::LeftButton || column != 1)
        return;
    const int id = idOf(it);
    Entry* e = entry(id);
    if (!e || e->readOnly)
        return;
    if (e->kind == Check)
        toggle(id);
    else if (e->kind == Button)
        Q_EMIT buttonClicked(id);
    else if (hasEditor(*e))
        editItem(it, 1);
}

void CVor_PropertyGrid::keyPressEvent(QKeyEvent* event)
{
    QTreeWidgetItem* it = currentItem();
    // With no current item idOf gives 0, an id no row can have, so e is null and the key goes to
    // the base class.
    Entry* e = entry(idOf(it));
    if (e && !e->readOnly && state() != EditingState) {
        const int key = event->key();
        // Return, Enter and Space act on check and button rows and open an editor on the others.
        // F2 only opens editors, so on a check or button row it falls through to the base class.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2 || key == Qt::Key_Space) {
            if (e->kind == Check && key != Qt::Key_F2) {
                toggle(idOf(it));
                return;
            }
            if (e->kind == Button && key != Qt::Key_F2) {
                Q_EMIT buttonClicked(idOf(it));
                return;
            }
            if (hasEditor(*e)) {
                editItem(it, 1);
                return;
            }
        }
    }
    QTreeWidget::keyPressEvent(event);
}

// --- Delegate ------------------------------------------------------------------------------------

CVor_PropertyGridDelegate::CVor_PropertyGridDelegate(CVor_PropertyGrid* grid) : QStyledItemDelegate(grid), m_grid(grid)
{
}

QWidget* CVor_PropertyGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                 const QModelIndex& index) const
{
    if (index.column() != 1)
        return nullptr;
    const int id = m_grid->idOf(m_grid->itemFromIndex(index));
    const CVor_PropertyGrid::Entry* e = m_grid->entry(id);
    if (!e || !m_grid->hasEditor(*e))
        return nullptr;
    QWidget* editor = nullptr;
    if (e->kind == CVor_PropertyGrid::Combo) {
        auto* combo = new QComboBox(parent);
        for (const CVor_PropertyGrid::Choice& c : e->choices)
            combo->addItem(c.text, c.value);
        // A choice commits at once.
        connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, combo](int) { finish(combo); });
        editor = combo;
    } else if (!e->suggestions.isEmpty()) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        // Typed text is read from the edit field on commit and is not added to the list of
        // suggestions.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(e->suggestions);
        if (e->kind == CVor_PropertyGrid::Number) {
            auto* v = new QDoubleValidator(combo);
            v->setLocale(QLocale::c());
            combo->setValidator(v);
        }
        // Pressing Return on a listed text may raise both this signal and returnPressed; finish
        // lets only the first through.
        connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, combo](int) { finish(combo); });
        connect(combo->lineEdit(), &QLineEdit::returnPressed, this, [this, combo] { finish(combo); });
        editor = combo;
    } else {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        if (e->kind == CVor_PropertyGrid::Number) {
            auto* v = new QDoubleValidator(edit);
            v->setLocale(QLocale::c());
            edit->setValidator(v);
        }
        editor = edit;
    }
    // The editor remembers its row by id and not by pointer, so the later steps look the entry up
    // afresh and stop if the row is gone.
    editor->setProperty("korvoGridId", id);
    m_grid->m_editor = editor;
    return editor;
}

// Commits first and closes second, since closing is what reports the stored edit. The flag is set
// before the signals go out because they can lead back here through the same editor.
void CVor_PropertyGridDelegate::finish(QWidget* editor) const
{
    if (editor->property("korvoClosing").toBool())
        return;
    editor->setProperty("korvoClosing", true);
    Q_EMIT const_cast<CVor_PropertyGridDelegate*>(this)->commitData(editor);
    Q_EMIT const_cast<CVor_PropertyGridDelegate*>(this)->closeEditor(editor);
}

void CVor_PropertyGridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // The comparison keeps the late destruction of an earlier editor from clearing the pointer to
    // a newer one.
    if (m_grid->m_editor == editor)
        m_grid->m_editor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

void CVor_PropertyGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const int id = editor->property("korvoGridId").toInt();
    const CVor_PropertyGrid::Entry* e = m_grid->entry(id);
    if (!e)
        return;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // The view may ask for the data again when the model changes under an open editor; filling
        // a second time would overwrite what the user has typed.
        if (combo->property("korvoFilled").toBool())
            return;
        combo->setProperty("korvoFilled", true);
        if (combo->isEditable()) {
            combo->setCurrentIndex(combo->findText(index.data().toString()));
            // This must follow setCurrentIndex, which replaces the edit text and empties it when
            // findText returns -1 for a value outside the suggestions.
            combo->setEditText(index.data().toString());
            combo->lineEdit()->selectAll();
            return;
        }
        // A row with no valid choice opens with nothing selected, so that leaving it does not pick
        // the first entry.
        combo->setCurrentIndex(e->hasChoice ? combo->findData(e->choice) : -1);
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        if (edit->property("korvoFilled").toBool())
            return;
        edit->setProperty("korvoFilled", true);
        edit->setText(index.data().toString());
        edit->selectAll();
    }
}

// Stores the editor's value in the entry and the cell, and marks the row in m_pending only if
// something changed. It does not notify, as the editor is still open at this point.
void CVor_PropertyGridDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const
{
    const int id = editor->property("korvoGridId").toInt();
    CVor_PropertyGrid::Entry* e = m_grid->entry(id);
    if (!e || !m_grid->hasEditor(*e) || editor->property("korvoDone").toBool())
        return;
    // One editor writes back at most once, even if another commit arrives while it is closing.
    editor->setProperty("korvoDone", true);
    bool changed = false;
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (combo && combo->isEditable()) {
        const QString text = combo->currentText();
        if (e->kind == CVor_PropertyGrid::Number) {
            bool ok = false;
            const double v = text.toDouble(&ok);
            // A validator lets unfinished input such as "-" stand while typing, and a commit can
            // come at that moment. The row then keeps its old text and number, and nothing is
            // reported.
            if (!ok)
                return;
            e->number = v;
        }
        changed = e->item->text(1) != text;
        e->item->setText(1, text);
    } else if (combo) {
        // Closing the list of an unselected row without a pick leaves it unselected and reports
        // nothing.
        if (combo->currentIndex() < 0)
            return;
        const int v = combo->currentData().toInt();
        // On an unselected row any pick counts as a change, even one equal to the old number still
        // held in choice.
        changed = !e->hasChoice || v != e->choice;
        e->choice = v;
        e->hasChoice = true;
        m_grid->showChoice(*e);
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        const QString text = edit->text();
        if (e->kind == CVor_PropertyGrid::Number) {
            bool ok = false;
            const double v = text.toDouble(&ok);
            if (!ok)
                return;
            // Texts are compared, not numbers: turning "2.5" into "2.50" is reported as an edit
            // though the number stays the same.
            changed = e->item->text(1) != text;
            e->number = v;
        } else {
            changed = e->item->text(1) != text;
        }
        e->item->setText(1, text);
    }
    // Told once the editor has closed, so that the owner may rebuild the grid.
    if (changed)
        m_grid->m_pending = id;
}

// Button rows are drawn wholly as a push button. Other value cells are drawn by the base class, in
// a rectangle that stops one pixel left of the row's button if it has one, so long text does not
// run beneath it.
void CVor_PropertyGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    const CVor_PropertyGrid::Entry* e =
        index.column() == 1 ? m_grid->entry(m_grid->idOf(m_grid->itemFromIndex(index))) : nullptr;
    if (!e) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyle* style = m_grid->style();
    if (e->kind == CVor_PropertyGrid::Button) {
        QStyleOptionButton b;
        b.rect = option.rect.adjusted(1, 1, -1, -1);
        b.text = index.data().toString();
        b.state = QStyle::State_Raised;
        b.palette = option.palette;
        if (!e->readOnly)
            b.state |= QStyle::State_Enabled;
        else
            b.palette.setCurrentColorGroup(QPalette::Disabled);
        b.fontMetrics = option.fontMetrics;
        style->drawControl(QStyle::CE_PushButton, &b, painter, m_grid);
        return;
    }
    const QRect button = m_grid->buttonRectIn(option.rect, *e);
    QStyleOptionViewItem rest(option);
    if (!button.isEmpty())
        rest.rect.setRight(button.left() - 1);
    QStyledItemDelegate::paint(painter, rest, index);
    if (!button.isEmpty()) {
        QStyleOptionButton b;
        b.rect = button;
        b.text = e->buttonText;
        b.state = QStyle::State_Raised;
        b.palette = option.palette;
        if (e->buttonEnabled)
            b.state |= QStyle::State_Enabled;
        else
            b.palette.setCurrentColorGroup(QPalette::Disabled);
        b.fontMetrics = option.fontMetrics;
        style->drawControl(QStyle::CE_PushButton, &b, painter, m_grid);
    }
}

// Narrows the editor after the base has placed it, so the row's button stays visible and can be
// pressed during an edit. With a button starting at 190 the editor ends at 189 or earlier.
void CVor_PropertyGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                     const QModelIndex& index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    const int id = editor->property("korvoGridId").toInt();
    if (const CVor_PropertyGrid::Entry* e = m_grid->entry(id)) {
        const QRect button = m_grid->buttonRectIn(option.rect, *e);
        if (!button.isEmpty()) {
            QRect r = editor->geometry();
            r.setRight(std::min(r.right(), button.left() - 1));
            editor->setGeometry(r);
        }
    }
}

// A font height of 16 gives a row at least 22 high, and a pixmap 48 high in the value column
// raises that to 52.
QSize CVor_PropertyGridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(std::max(s.height(), option.fontMetrics.height() + 6));
    if (index.column() == 1) {
        const QVariant pic = index.data(Qt::DecorationRole);
        if (pic.canConvert<QPixmap>()) {
            const QPixmap p = pic.value<QPixmap>();
            if (!p.isNull())
                s.setHeight(std::max(s.height(), p.height() + 4));
        }
    }
    return s;
}
