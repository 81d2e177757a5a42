#pragma once
// A property grid: a two-column tree of captions and values. Every row has a fixed integer id
// chosen by its owner; categories group rows and keep the expanded state the user gave them across
// rebuilds. Value rows are text, number, combo (choices of text and value), check, button or
// picture rows; any row may be read-only (no editor, shown greyed), not editable (no editor, shown
// as it is), hidden or highlighted. A row may be bound to its parent row: an edit of such a child
// is reported as an edit of the parent, after the owner's child handler has run. Choices may carry
// icons (the value shows the icon of its choice); a text or number row may offer suggestions in a
// drop-down list while staying free to type; any value row may hold a push button at the right of
// its value (buttonClicked when pressed while enabled).
//
// Only a committed user edit notifies: itemChanged(id) once per edit that changed the value. The
// setters never notify, so an owner refreshes values in place (same rows, same expansion, same
// scroll position) by calling them.
#include <QIcon>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <vector>

class CVor_PropertyGrid : public QTreeWidget
{
    Q_OBJECT
public:
    enum Kind
    {
        Category,
        Text,
        Number,
        Combo,
        Check,
        Button,
        Picture
    };
    struct Choice
    {
        QString text;
        int value;
    };

    explicit CVor_PropertyGrid(QWidget* parent = nullptr);
    ~CVor_PropertyGrid() override;

    // Removes every row; the remembered expanded states stay.
    void clearItems();

    // A category row (parentId 0: top level). Expanded unless the user collapsed a category of
    // this id before. Null when the id is taken or the parent is unknown.
    QTreeWidgetItem* addCategory(int id, const QString& caption, int parentId = 0, bool expanded = true);
    // A value row under a category or another row.
    QTreeWidgetItem* addItem(int id, Kind kind, const QString& caption, const QString& value = QString(),
                             int parentId = 0);
    QTreeWidgetItem* addCombo(int id, const QString& caption, const std::vector<Choice>& choices, int value,
                              int parentId = 0);
    QTreeWidgetItem* addCheck(int id, const QString& caption, bool checked, int parentId = 0);

    QTreeWidgetItem* item(int id) const;
    // The id of a row, 0 for none.
    int idOf(const QTreeWidgetItem* item) const;
    Kind kind(int id) const;
    bool contains(int id) const { return m_entries.count(id) != 0; }

    // Values; none of these notifies.
    void setValue(int id, const QString& text);
    QString value(int id) const;
    void setNumber(int id, double number);
    double number(int id) const;
    void setChoices(int id, const std::vector<Choice>& choices);
    // Selects the choice with this value; a value no choice has shows empty (a mixed value).
    void setChoice(int id, int value);
    // The value of the selected choice, or fallback when none is selected.
    int choice(int id, int fallback = -1) const;
    void setChecked(int id, bool checked);
    bool isChecked(int id) const;
    void setPicture(int id, const QPixmap& picture);
    void setCaption(int id, const QString& caption);
    QString caption(int id) const;
    void setToolTip(int id, const QString& tip);
    // The caption's colour; an invalid colour gives back the palette's.
    void setCaptionColor(int id, const QColor& color);
    // The icon shown beside a choice in the list and beside the value while it is selected.
    void setChoiceIcon(int id, int value, const QIcon& icon);
    // The icon beside the value (of the selected choice on a combo row), null for none.
    QIcon valueIcon(int id) const;
    // Texts a text or number row offers in a drop-down list; its value may still be typed.
    void setSuggestions(int id, const QStringList& texts);
    // A push button at the right of a row's value; an empty text removes it.
    void setItemButton(int id, const QString& text, bool enabled = true);
    void setItemButtonEnabled(int id, bool enabled);
    bool hasItemButton(int id) const;
    bool isItemButtonEnabled(int id) const;
    // Where the row's button is in the viewport (an empty rect when it has none or is not shown).
    QRect itemButtonRect(int id) const;
    // Removes the rows under a row (their ids become free), keeping the row.
    void removeChildren(int id);
    // The ids of the rows directly under a row (0: the top level), in their order.
    std::vector<int> childIds(int id) const;

    // States.
    void setReadOnly(int id, bool readOnly);
    bool isReadOnly(int id) const;
    // Without an editor but shown normally (a summary that only its children edit).
    void setEditable(int id, bool editable);
    bool isEditable(int id) const;
    void setItemHidden(int id, bool hidden);
    bool isItemHidden(int id) const;
    void setHighlighted(int id, bool highlighted);
    bool isHighlighted(int id) const;
    // An explicit state; with keepUserState the state the user last gave this id wins.
    void setItemExpanded(int id, bool expanded, bool keepUserState = false);
    bool isItemExpanded(int id) const;

    // Binds a row to its parent row: its edits notify the parent's id.
    void bindToParent(int id);
    // Runs for an edit of a bound child, before the parent is notified (parent id, child id).
    void setChildHandler(std::function<void(int, int)> handler) { m_childHandler = std::move(handler); }

    // Makes a row current (and notifies selectionMoved).
    void selectItem(int id);
    int selectedId() const;
    // Commits an open editor, as leaving it would.
    void commitEdit();
    // Opens the editor of a row's value, when it has one.
    bool editValue(int id);

Q_SIGNALS:
    void itemChanged(int id);
    void selectionMoved(int id);
    void buttonClicked(int id);

protected:
    // The two columns always share the width of the pane: nothing scrolls sideways, so a caption
    // is never cut on the left.
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void fitColumns();
    friend class CVor_PropertyGridDelegate;
    struct Entry
    {
        QTreeWidgetItem* item = nullptr;
        Kind kind = Text;
        std::vector<Choice> choices;
        int choice = 0;
        bool hasChoice = false;
        bool checked = false;
        bool readOnly = false;
        bool editable = true;
        bool highlighted = false;
        bool bound = false;
        bool wantExpanded = false;
        double number = 0;
        std::map<int, QIcon> icons;
        QStringList suggestions;
        QString buttonText;
        bool buttonEnabled = true;
        QColor captionColor;
    };
    Entry* entry(int id);
    const Entry* entry(int id) const;
    QTreeWidgetItem* add(int id, Kind kind, const QString& caption, int parentId);
    bool hasEditor(const Entry& e) const;
    void applyLook(Entry& e);
    void showChoice(Entry& e);
    // A committed edit from the delegate or a toggle: notify the row or its bound parent.
    void committed(int id);
    void toggle(int id);
    void forget(QTreeWidgetItem* item);
    QRect buttonRectIn(const QRect& cell, const Entry& e) const;

    std::map<int, Entry> m_entries;
    std::map<int, bool> m_userExpanded;
    std::function<void(int, int)> m_childHandler;
    bool m_building = false;
    QWidget* m_editor = nullptr;
    int m_pending = 0;
};

// The value column's editors: a line edit for text and numbers, a combo box for choices.
class CVor_PropertyGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CVor_PropertyGridDelegate(CVor_PropertyGrid* grid);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    void finish(QWidget* editor) const;
    CVor_PropertyGrid* m_grid;
};
