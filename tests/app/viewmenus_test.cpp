// The context menus of the tab views as entry lists built from a view's state.
#include "viewmenus.h"

#include "afxcmd.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// Checks the menus as plain entry lists, built from state structs or page numbers before a widget
// exists. A test fills in the state, calls the builder and looks up command ids for presence, tick
// and greying, or compares the whole id sequence from Vor_MenuIds, in which 0 is a separator and
// submenu entries follow in place. The last test turns such a list into a QMenu and expects the
// same sequence from its actions. Ids and captions are written out literally, so a renumbered
// command or changed caption must be changed here too.
bool has(const CVor_MenuEntries& m, UINT id)
{
    return Vor_FindMenuEntry(m, id) != nullptr;
}
// False means either unticked or not in the menu at all, so a test that must tell these apart also
// calls has().
bool ticked(const CVor_MenuEntries& m, UINT id)
{
    const CVor_MenuEntry* e = Vor_FindMenuEntry(m, id);
    return e && e->checked;
}
bool greyed(const CVor_MenuEntries& m, UINT id)
{
    const CVor_MenuEntry* e = Vor_FindMenuEntry(m, id);
    return e && e->greyed;
}
// Submenus are looked up by caption, which must match the Chinese text exactly.
bool hasSub(const CVor_MenuEntries& m, const char16_t* text)
{
    return Vor_FindSubmenu(m, QString::fromUtf16(text)) != nullptr;
}
// The ticked ids among the given ones.
std::vector<UINT> tickedOf(const CVor_MenuEntries& m, std::initializer_list<UINT> ids)
{
    // Collects in the order of the ids asked for, not in menu order, so expected lists must follow
    // the order of the call.
    std::vector<UINT> out;
    for (UINT id : ids)
        if (ticked(m, id))
            out.push_back(id);
    return out;
}
// Sets the page position only. The other members keep their defaults, which the tests rely on to
// mean no selected row, an empty clipboard and no history.
CVor_SetupMenuState barListPage(int page, int pages)
{
    CVor_SetupMenuState s;
    s.curPage = page;
    s.pages = pages;
    return s;
}
}

TEST(PageEntries, FollowThePagePosition)
{
    // 32793 and 32795 need an earlier page, 32794 and 32796 a later one. Page 1 of 3 offers only
    // the later pair, so the cover, page 0, does not count as an earlier page.
    struct Case
    {
        int cur, pages;
        std::vector<UINT> ids;
    } cases[] = {
        {1, 1, {}},
        {1, 3, {32794, 32796}},
        {2, 3, {32793, 32794, 32795, 32796}},
        {3, 3, {32793, 32795}},
        {0, 2, {32794, 32796}}, // the cover page
    };
    for (const Case& c : cases) {
        CVor_MenuEntries m;
        Vor_AddPageEntries(m, c.cur, c.pages);
        EXPECT_EQ(Vor_MenuIds(m), c.ids) << c.cur << "/" << c.pages;
    }
}

TEST(BarListMenu, CoverPageOffersCoverEntriesAndNoNumbering)
{
    const CVor_MenuEntries cover = Vor_SetupViewMenu(barListPage(0, 3));
    const CVor_MenuEntries table = Vor_SetupViewMenu(barListPage(2, 3));
    // The cover entries are checked in both directions, because they must also disappear on a
    // table page.
    for (UINT id : {32786u, 32787u, 32788u}) {
        EXPECT_TRUE(has(cover, id)) << id;
        EXPECT_FALSE(has(table, id)) << id;
    }
    EXPECT_FALSE(hasSub(cover, u"钢筋编号"));
    EXPECT_FALSE(has(cover, 32908));
    EXPECT_TRUE(hasSub(table, u"钢筋编号"));
    for (UINT id : {32908u, 32939u, 33782u, 32812u, 32813u, 32814u, 32883u, 32882u, 32979u})
        EXPECT_TRUE(has(table, id)) << id;
    // Both end with the export submenu and the import.
    EXPECT_TRUE(hasSub(cover, u"导出"));
    EXPECT_EQ(Vor_MenuIds(table).back(), 32885u);
}

TEST(BarListMenu, SelectionDecidesClipboardRowHeightAndInsertEntries)
{
    // The two states differ in rowSelected alone, so any difference between the menus comes from
    // the selection.
    CVor_SetupMenuState none = barListPage(1, 1);
    CVor_SetupMenuState some = none;
    some.rowSelected = true;
    const CVor_MenuEntries a = Vor_SetupViewMenu(none), b = Vor_SetupViewMenu(some);
    for (UINT id : {57635u, 57634u, 57637u, 33990u, 57632u, 33010u, 32806u, 32858u}) {
        EXPECT_FALSE(has(a, id)) << id;
        EXPECT_TRUE(has(b, id)) << id;
    }
    EXPECT_FALSE(hasSub(a, u"设置行高"));
    EXPECT_FALSE(hasSub(a, u"插入"));
    EXPECT_TRUE(hasSub(b, u"设置行高"));
    EXPECT_TRUE(hasSub(b, u"插入"));
    // Print, undo and redo are always there, greyed without history.
    for (const CVor_MenuEntries* m : {&a, &b}) {
        EXPECT_TRUE(has(*m, 57607));
        // greyed() is false for a missing entry, so this also proves that the entry is there.
        EXPECT_TRUE(greyed(*m, 57643));
        EXPECT_TRUE(greyed(*m, 57644));
    }
}

TEST(BarListMenu, ClipboardStateGivesPasteTextAndGreying)
{
    // Table paste and graphic paste are switched independently. The caption changes with the table
    // state as well: two tabs before the shortcut when paste is greyed, four when it is available.
    // Entry 32809 is left out, not greyed, when there is nothing to paste.
    struct Case
    {
        bool canPaste, graphic;
        const char16_t* pasteText;
        bool pasteGreyed, graphicGreyed, insertClip;
    } cases[] = {
        {false, false, u"粘贴\t\tCtrl+V", true, true, false},
        {true, false, u"粘贴\t\t\t\tCtrl+V", false, true, true},
        {false, true, u"粘贴\t\tCtrl+V", true, false, false},
    };
    for (const Case& c : cases) {
        CVor_SetupMenuState s = barListPage(1, 1);
        // Without a selected row the paste entries would be missing altogether.
        s.rowSelected = true;
        s.canPaste = c.canPaste;
        s.canPasteGraphic = c.graphic;
        const CVor_MenuEntries m = Vor_SetupViewMenu(s);
        // Stops the test here if the entry is missing, since the next line dereferences the
        // pointer.
        ASSERT_TRUE(has(m, 57637));
        EXPECT_EQ(Vor_FindMenuEntry(m, 57637)->text, QString::fromUtf16(c.pasteText));
        EXPECT_EQ(greyed(m, 57637), c.pasteGreyed);
        EXPECT_EQ(greyed(m, 33990), c.graphicGreyed);
        EXPECT_EQ(has(m, 32809), c.insertClip);
    }
}

TEST(BarListMenu, LineEntriesByKindAndColumn)
{
    struct Case
    {
        int kind, col;
        std::vector<UINT> first; // the ids before the first separator
    } cases[] = {
        {1, 5, {32799}},        {1, 3, {32800}},        {1, 6, {32974, 32975}}, {1, 2, {}},
        {0, 0, {32901, 32902}}, {4, 1, {33777, 33778, 33779}}, {2, 0, {}},      {-1, 5, {}},
    };
    for (const Case& c : cases) {
        // Page 2 of 3 has all four page entries, so 32793 is the first id whenever no line entries
        // precede it.
        CVor_SetupMenuState s = barListPage(2, 3);
        s.lineKind = c.kind;
        s.curCol = c.col;
        const std::vector<UINT> ids = Vor_MenuIds(Vor_SetupViewMenu(s));
        std::vector<UINT> head;
        if (!c.first.empty()) {
            // Cuts the list at the first separator: 32974, 32975, 0 and so on gives {32974,
            // 32975}. If there were no separator, the whole list would be compared and the row
            // would fail.
            head.assign(ids.begin(), std::find(ids.begin(), ids.end(), 0u));
            EXPECT_EQ(head, c.first) << c.kind << "," << c.col;
        } else {
            // No line entries and no leading separator: the menu starts with the page entries.
            EXPECT_EQ(ids.front(), 32793u) << c.kind << "," << c.col;
        }
    }
}

TEST(BarListMenu, TicksFollowTheLineFlags)
{
    CVor_SetupMenuState unit = barListPage(1, 1);
    unit.lineKind = 0;
    unit.mergeUnit = true;
    EXPECT_EQ(tickedOf(Vor_SetupViewMenu(unit), {32901, 32902}), (std::vector<UINT>{32901}));
    // Cleared before the other flag is set, so that each flag is seen to tick its own entry.
    unit.mergeUnit = false;
    unit.sameInUnits = true;
    EXPECT_EQ(tickedOf(Vor_SetupViewMenu(unit), {32901, 32902}), (std::vector<UINT>{32902}));

    CVor_SetupMenuState bar = barListPage(1, 1);
    bar.lineKind = 1;
    bar.curCol = 5;
    // Checked before autoLength is set, which shows that line kind and column bring the entry but
    // not its tick.
    EXPECT_FALSE(ticked(Vor_SetupViewMenu(bar), 32799));
    bar.autoLength = true;
    EXPECT_TRUE(ticked(Vor_SetupViewMenu(bar), 32799));
}

TEST(BarListMenu, PagesAndContiguousSelection)
{
    // Page deletion depends on having more than one page, the four move entries on a contiguous
    // selection. The rows cover all four combinations, so neither condition can stand in for the
    // other.
    struct Case
    {
        int pages;
        bool contiguous;
        bool deletePage, moves;
    } cases[] = {{1, false, false, false}, {1, true, false, true}, {2, false, true, false}, {4, true, true, true}};
    for (const Case& c : cases) {
        CVor_SetupMenuState s = barListPage(1, c.pages);
        s.rowSelected = true;
        s.contiguous = c.contiguous;
        const CVor_MenuEntries m = Vor_SetupViewMenu(s);
        EXPECT_TRUE(has(m, 32797));
        EXPECT_EQ(has(m, 32798), c.deletePage) << c.pages;
        for (UINT id : {32810u, 32811u, 32859u, 32860u})
            EXPECT_EQ(has(m, id), c.moves) << id;
    }
}

TEST(SheetMenus, PageEntriesPrintAndTheirOwnCommands)
{
    // Whole sequences are compared, so an extra or misplaced entry fails as well. With a single
    // page there are no page entries, but the separator before print stays, hence the leading 0.
    struct Case
    {
        CVor_MenuEntries menu;
        std::vector<UINT> ids;
    } cases[] = {
        {Vor_ContentsViewMenu(1, 1), {0, 57607}},
        {Vor_DuanLiaoViewMenu(1, 2), {32794, 32796, 0, 57607, 0, 32918}},
        {Vor_JinHuoViewMenu(2, 2), {32793, 32795, 0, 57607, 0, 32939, 32952, 32953}},
        {Vor_SLJointMenu(1, 1, false), {0, 57607, 32897}},
        {Vor_SLJointMenu(1, 1, true), {0, 57607, 32897, 32939}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vor_MenuIds(c.menu), c.ids);
}

TEST(ProcessMenus, DetailViewEntries)
{
    CVor_ProcessMenuState s;
    // This view offers the length entry in column 4 of a steel line, where the bar list has it in
    // column 5.
    s.curCol = 4;
    s.steelLine = true;
    s.autoLength = true;
    CVor_MenuEntries m = Vor_ProcessViewMenu(s);
    EXPECT_EQ(Vor_MenuIds(m).front(), 32799u);
    EXPECT_TRUE(ticked(m, 32799));
    // One page: no page entries and no page deletion.
    for (UINT id : {32793u, 32794u, 32795u, 32796u, 32798u})
        EXPECT_FALSE(has(m, id)) << id;
    EXPECT_FALSE(has(m, 32810));
    EXPECT_FALSE(has(m, 32809));
    // steelLine stays true, so the column alone removes 32799.
    s.curCol = 3;
    s.contiguous = true;
    s.tableCanPaste = true;
    m = Vor_ProcessViewMenu(s);
    EXPECT_FALSE(has(m, 32799));
    EXPECT_TRUE(has(m, 32810));
    EXPECT_TRUE(has(m, 32811));
    EXPECT_TRUE(has(m, 32809));
    EXPECT_EQ(Vor_MenuIds(m).back(), 32897u);
}

TEST(ProcessMenus, SheetTicksOrderAndTotals)
{
    // Orders 0, 1 and 2 tick 32941, 32942 and 32943, and the larger value 9 ticks the last of
    // them. The flags are bits for 32944 to 32946: 6 is 2 + 4 and ticks the second and third.
    struct Case
    {
        unsigned order, flags;
        std::vector<UINT> ticks;
    } cases[] = {
        {0, 7, {32941, 32944, 32945, 32946}},
        {1, 0, {32942}},
        {2, 1, {32943, 32944}},
        {9, 6, {32943, 32945, 32946}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tickedOf(Vor_ProcessListViewMenu(1, 1, c.order, c.flags),
                           {32941, 32942, 32943, 32944, 32945, 32946}),
                  c.ticks)
            << c.order << "," << c.flags;
    // No page entries: no separator before print.
    EXPECT_EQ(Vor_MenuIds(Vor_ProcessListViewMenu(1, 1, 0, 0)).front(), 57607u);
    // Page 1 of 2 has two page entries at indexes 0 and 1, so the separator comes at index 2.
    EXPECT_EQ(Vor_MenuIds(Vor_ProcessListViewMenu(1, 2, 0, 0))[2], 0u);
}

TEST(TagMenu, LayoutOrderAndModeTicks)
{
    // A layout added to Vor_TagLayouts needs its command in this list, otherwise the loop finds no
    // tick for it.
    const std::initializer_list<UINT> layouts = {32875, 32876, 32888, 32976, 32977, 32982, 32983, 32984};
    for (const CVor_TagLayout& l : Vor_TagLayouts()) {
        CVor_TagMenuState s;
        s.layout = l.code;
        EXPECT_EQ(tickedOf(Vor_TagViewMenu(s), layouts), std::vector<UINT>{l.command}) << l.code;
    }
    CVor_TagMenuState bad;
    bad.layout = 8;
    // The list needs a name of its own because sub points into it; a temporary would be gone
    // before the children are read.
    const CVor_MenuEntries badMenu = Vor_TagViewMenu(bad);
    const CVor_MenuEntry* sub = Vor_FindSubmenu(badMenu, QStringLiteral("料牌模式"));
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->children.empty());

    // Orders 0 and 1 tick one entry in each group, and other length orders tick none. 33021 is
    // ticked for a diaOrder of 10 or 0xFFFFFFFF, while 2 leaves that group without a tick.
    struct Order
    {
        unsigned d, l;
        std::vector<UINT> ticks;
    } orders[] = {
        {10, 10, {33021}}, {0, 10, {32941}}, {1, 0, {32942, 32954}}, {2, 1, {32955}}, {0xFFFFFFFFu, 3, {33021}},
    };
    for (const Order& o : orders) {
        CVor_TagMenuState s;
        s.diaOrder = o.d;
        s.lenOrder = o.l;
        EXPECT_EQ(tickedOf(Vor_TagViewMenu(s), {33021, 32941, 32942, 32954, 32955}), o.ticks) << o.d << "," << o.l;
    }
    for (const auto& [command, mode] : Vor_TagModes()) {
        CVor_TagMenuState s;
        s.mode = mode;
        EXPECT_EQ(tickedOf(Vor_TagViewMenu(s), {32877, 32879, 32878, 32909, 32910}), std::vector<UINT>{command});
    }
    CVor_TagMenuState beyond;
    beyond.mode = 5;
    // Presence is tested because a mode past the last one removes the entry, which tickedOf could
    // not tell from an unticked one.
    EXPECT_FALSE(has(Vor_TagViewMenu(beyond), 32877));
    EXPECT_TRUE(has(Vor_TagViewMenu(beyond), 32911));
}

TEST(QuantityMenus, DetailViewWithoutSelectionKeepsNumbering)
{
    CVor_SLMenuState s;
    CVor_MenuEntries m = Vor_SLViewMenu(s);
    for (UINT id : {57635u, 57634u, 57637u, 57632u, 32806u})
        EXPECT_FALSE(has(m, id)) << id;
    EXPECT_FALSE(hasSub(m, u"插入"));
    EXPECT_TRUE(hasSub(m, u"钢筋编号"));
    EXPECT_FALSE(ticked(m, 32940));
    // The same state is extended, so the insert submenu and the delete entry appear because of the
    // selection.
    s.rowSelected = true;
    s.mergeSpecs = true;
    m = Vor_SLViewMenu(s);
    EXPECT_TRUE(hasSub(m, u"插入"));
    EXPECT_TRUE(has(m, 57632));
    EXPECT_TRUE(ticked(m, 32940));
}

TEST(QuantityMenus, SummaryAndSortTicks)
{
    EXPECT_EQ(tickedOf(Vor_SLSummaryMenu(1, 1, 0), {32941, 32942}), std::vector<UINT>{32941});
    EXPECT_EQ(tickedOf(Vor_SLSummaryMenu(1, 1, 1), {32941, 32942}), std::vector<UINT>{32942});

    // Out-of-range orders are handled differently from the tag menu: diaOrder 5 ticks the same
    // entry as 1, and lenOrder 2 and 3 both tick 32961.
    struct Case
    {
        unsigned d, l;
        std::vector<UINT> ticks;
    } cases[] = {{0, 0, {32941, 32954}}, {1, 1, {32942, 32955}}, {0, 2, {32941, 32961}}, {5, 3, {32942, 32961}}};
    for (const Case& c : cases) {
        CVor_SortMenuState s;
        s.diaOrder = c.d;
        s.lenOrder = c.l;
        EXPECT_EQ(tickedOf(Vor_SortViewMenu(s), {32941, 32942, 32954, 32955, 32961}), c.ticks);
    }
    CVor_SortMenuState s;
    // A mask can tick several entries at once; 1 + 4 + 32 ticks 32947, 32949 and 32960.
    s.gradeMask = 1 | 4 | 32;
    s.kindMask = 2;
    // 0 is a choice of its own here and ticks 33013.
    s.guibingShow = 0;
    s.merge = true;
    s.zheShu = true;
    s.showZero = false;
    const CVor_MenuEntries m = Vor_SortViewMenu(s);
    EXPECT_EQ(tickedOf(m, {32947, 32948, 32949, 32950, 32959, 32960}), (std::vector<UINT>{32947, 32949, 32960}));
    EXPECT_EQ(tickedOf(m, {32956, 32958, 32957}), std::vector<UINT>{32958});
    EXPECT_EQ(tickedOf(m, {33013, 33014, 33015, 33016}), std::vector<UINT>{33013});
    EXPECT_TRUE(ticked(m, 32940));
    EXPECT_TRUE(ticked(m, 33024));
    EXPECT_FALSE(ticked(m, 32964));
}

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QWidget>

#include <memory>

// The QMenu carries every entry with its command id, tick and greying; with KORVO_SHOT_DIR set the
// open menu is also written there as a PNG to look at.
TEST(MenuWidget, ShowsEntriesWithIdsTicksAndGreying)
{
    // Chosen so that one menu holds a ticked entry, an enabled undo and a greyed redo, besides its
    // submenus.
    CVor_SetupMenuState s;
    s.curPage = 2;
    s.pages = 3;
    s.lineKind = 0;
    s.mergeUnit = true;
    s.rowSelected = true;
    s.contiguous = true;
    s.canUndo = true;
    const CVor_MenuEntries entries = Vor_SetupViewMenu(s);
    QWidget owner;
    // The menu has both a parent and a unique_ptr. Being declared after owner, it is destroyed
    // first and leaves the parent's child list, so it is not deleted twice.
    std::unique_ptr<QMenu> menu(Vor_CreateMenu(entries, &owner));
    std::vector<UINT> ids;
    // A std::function gives the lambda a name it can call itself by for nested menus.
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            // A submenu's own action adds no id; its entries are added in its place, as in
            // Vor_MenuIds.
            if (a->menu())
                walk(a->menu());
            else
                ids.push_back(a->isSeparator() ? 0u : Vor_CommandId(a));
            const UINT id = Vor_CommandId(a);
            if (id == 32901) {
                EXPECT_TRUE(a->isChecked());
            }
            if (id == 57644) {
                EXPECT_FALSE(a->isEnabled());
            }
            if (id == 57643) {
                EXPECT_TRUE(a->isEnabled());
            }
        }
    };
    walk(menu.get());
    EXPECT_EQ(ids, Vor_MenuIds(entries));

    const QByteArray dir = qgetenv("KORVO_SHOT_DIR");
    if (!dir.isEmpty()) {
        auto shoot = [&](QMenu* m, const QString& name) {
            // popup() returns at once, whereas exec() would wait for a user and block the test.
            m->popup(QPoint(10, 10));
            QImage image(m->sizeHint(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            m->render(&p);
            // The painter has to finish before the image is saved.
            p.end();
            image.save(QString::fromUtf8(dir) + QLatin1Char('/') + name);
            m->hide();
        };
        shoot(menu.get(), QStringLiteral("barlist_menu.png"));
        for (QAction* a : menu->actions())
            if (a->menu() && a->text() == QStringLiteral("插入"))
                shoot(a->menu(), QStringLiteral("barlist_insert.png"));
        CVor_TagMenuState t;
        t.layout = 5;
        t.mode = 1;
        std::unique_ptr<QMenu> tags(Vor_CreateMenu(Vor_TagViewMenu(t), &owner));
        shoot(tags.get(), QStringLiteral("tag_menu.png"));
        for (QAction* a : tags->actions())
            if (a->menu())
                shoot(a->menu(), QStringLiteral("tag_layouts.png"));
        CVor_SortMenuState so;
        std::unique_ptr<QMenu> sort(Vor_CreateMenu(Vor_SortViewMenu(so), &owner));
        shoot(sort.get(), QStringLiteral("sort_menu.png"));
    }
}
