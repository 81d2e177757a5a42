#include "viewmenus.h"

#include "afxframe.h"
#include "afxwin.h"

#include <QAction>
#include <QMenu>

#include <memory>

using E = CVor_MenuEntry;

CVor_MenuEntry CVor_MenuEntry::item(UINT id, const char16_t* text, bool checked, bool greyed)
{
    E e;
    e.id = id;
    e.text = QString::fromUtf16(text);
    e.checked = checked;
    e.greyed = greyed;
    return e;
}

CVor_MenuEntry CVor_MenuEntry::separator()
{
    E e;
    e.kind = Separator;
    return e;
}

CVor_MenuEntry CVor_MenuEntry::submenu(const char16_t* text, std::vector<CVor_MenuEntry> children)
{
    E e;
    e.kind = Submenu;
    e.text = QString::fromUtf16(text);
    e.children = std::move(children);
    return e;
}

namespace {
void collectIds(const CVor_MenuEntries& entries, std::vector<UINT>& out)
{
    for (const E& e : entries) {
        if (e.kind == E::Submenu)
            collectIds(e.children, out);
        else
            out.push_back(e.kind == E::Separator ? 0u : e.id);
    }
}

// Print, undo and redo, shared by the editing views.
void addPrintUndo(CVor_MenuEntries& m, bool canUndo, bool canRedo)
{
    m.push_back(E::item(57607, u"打印\t Ctrl+P"));
    m.push_back(E::item(57643, u"撤销 \t Ctrl+Z", false, !canUndo));
    m.push_back(E::item(57644, u"重做\t Ctrl+Y", false, !canRedo));
}

void addClipboard(CVor_MenuEntries& m, bool canPaste)
{
    m.push_back(E::item(57635, u"剪切     \tCtrl+X"));
    m.push_back(E::item(57634, u"复制\tCtrl+C"));
    if (canPaste)
        m.push_back(E::item(57637, u"粘贴\t\t\t\tCtrl+V"));
    else
        m.push_back(E::item(57637, u"粘贴\t\tCtrl+V", false, true));
}

void addNewDeletePage(CVor_MenuEntries& m, int pages)
{
    m.push_back(E::item(32797, u"新建页"));
    if (pages > 1)
        m.push_back(E::item(32798, u"删除页"));
}

void addMoveRows(CVor_MenuEntries& m, bool contiguous)
{
    if (!contiguous)
        return;
    m.push_back(E::separator());
    m.push_back(E::item(32810, u"上移\tCtrl+↑"));
    m.push_back(E::item(32811, u"下移\tCtrl+↓"));
}

CVor_MenuEntries pagesAndPrint(int curPage, int pages)
{
    CVor_MenuEntries m;
    Vor_AddPageEntries(m, curPage, pages);
    m.push_back(E::separator());
    m.push_back(E::item(57607, u"打印\t Ctrl+P"));
    return m;
}

CVor_MenuRunner& runner()
{
    static CVor_MenuRunner r;
    return r;
}
}

std::vector<UINT> Vor_MenuIds(const CVor_MenuEntries& entries)
{
    std::vector<UINT> out;
    collectIds(entries, out);
    return out;
}

const CVor_MenuEntry* Vor_FindMenuEntry(const CVor_MenuEntries& entries, UINT id)
{
    for (const E& e : entries) {
        if (e.kind == E::Item && e.id == id)
            return &e;
        if (e.kind == E::Submenu)
            if (const E* found = Vor_FindMenuEntry(e.children, id))
                return found;
    }
    return nullptr;
}

const CVor_MenuEntry* Vor_FindSubmenu(const CVor_MenuEntries& entries, const QString& text)
{
    for (const E& e : entries) {
        if (e.kind != E::Submenu)
            continue;
        if (e.text == text)
            return &e;
        if (const E* found = Vor_FindSubmenu(e.children, text))
            return found;
    }
    return nullptr;
}

void Vor_AddPageEntries(CVor_MenuEntries& m, int curPage, int pages)
{
    if (curPage > 1)
        m.push_back(E::item(32793, u"前一页"));
    if (curPage < pages)
        m.push_back(E::item(32794, u"后一页"));
    if (curPage > 1)
        m.push_back(E::item(32795, u"第一页"));
    if (curPage < pages)
        m.push_back(E::item(32796, u"最后一页"));
}

// ---- the bar list window -----------------------------------------------------------------------

CVor_MenuEntries Vor_SetupViewMenu(const CVor_SetupMenuState& s)
{
    CVor_MenuEntries m;
    // The line in the current row.
    const size_t before = m.size();
    if (s.lineKind == 1) {
        if (s.curCol == 5)
            m.push_back(E::item(32799, u"自动计算断料长度", s.autoLength));
        else if (s.curCol == 3)
            m.push_back(E::item(32800, u"清空安装起点图示"));
        else if (s.curCol == 6) {
            m.push_back(E::item(32974, u"计算梁箍筋根数"));
            m.push_back(E::item(32975, u"查表计算梁箍筋根数"));
        }
    } else if (s.lineKind == 0) {
        m.push_back(E::item(32901, u"合并注写", s.mergeUnit));
        m.push_back(E::item(32902, u"各单元钢筋相同", s.sameInUnits));
    } else if (s.lineKind == 4) {
        m.push_back(E::item(33777, u"复制构件及其钢筋"));
        m.push_back(E::item(33778, u"剪切构件及其钢筋"));
        m.push_back(E::item(33779, u"删除构件及其钢筋"));
    }
    if (m.size() > before)
        m.push_back(E::separator());

    Vor_AddPageEntries(m, s.curPage, s.pages);
    addNewDeletePage(m, s.pages);

    m.push_back(E::separator());
    if (s.rowSelected) {
        addClipboard(m, s.canPaste);
        m.push_back(E::item(33990, u"粘贴图形", false, !s.canPasteGraphic));
        m.push_back(E::item(57632, u"删除\t\tDelete"));
    }
    addPrintUndo(m, s.canUndo, s.canRedo);

    if (s.contiguous) {
        addMoveRows(m, true);
        m.push_back(E::separator());
        m.push_back(E::item(32859, u"备注合并"));
        m.push_back(E::item(32860, u"取消备注合并"));
    }

    if (s.rowSelected) {
        m.push_back(E::separator());
        m.push_back(E::submenu(u"设置行高", {E::item(33010, u"1 行高"), E::item(33011, u"2 行高"),
                                            E::item(33012, u"3 行高")}));
        m.push_back(E::separator());
        CVor_MenuEntries insert = {
            E::item(32806, u"插入钢筋行   \t\tInsert"),    E::item(32915, u"插入构件编号   \t\tF6"),
            E::item(32805, u"插入图形行   \t\tF7"),        E::item(32808, u"插入文字行 \t\tF8"),
            E::item(32807, u"插入单元行   "),              E::item(32858, u"插入空白行 \t\tShift+Insert"),
        };
        if (s.canPaste)
            insert.push_back(E::item(32809, u"插入剪切板内容 \t\tCtrl+Insert"));
        m.push_back(E::submenu(u"插入", std::move(insert)));
    }

    if (s.curPage == 0) {
        m.push_back(E::item(32786, u"恢复默认封面页"));
        m.push_back(E::item(32787, u"导出封面页到文件"));
        m.push_back(E::item(32788, u"从文件导入封面页格式"));
    } else {
        m.push_back(E::separator());
        m.push_back(E::item(32908, u"超长钢筋接头批量编辑"));
        m.push_back(E::item(32939, u"钢筋汇总参数设置"));
        m.push_back(E::item(33782, u"恢复钢筋组中间连接默认数量"));
        m.push_back(E::submenu(u"钢筋编号", {E::item(32812, u"全部钢筋行编号且归并"),
                                            E::item(32813, u"全部钢筋行单独编号"),
                                            E::item(32814, u"无编号钢筋编号且归并"),
                                            E::item(32883, u"构件内钢筋顺序编号"),
                                            E::item(32882, u"构件内钢筋归并编号"),
                                            E::item(32979, u"取消钢筋编号")}));
    }

    m.push_back(E::separator());
    m.push_back(E::submenu(u"导出", {E::item(33026, u"Excel..."), E::item(33025, u"PDF...")}));
    m.push_back(E::item(32885, u"导入其它配料单"));
    return m;
}

CVor_MenuEntries Vor_JinHuoViewMenu(int curPage, int pages)
{
    CVor_MenuEntries m = pagesAndPrint(curPage, pages);
    m.push_back(E::separator());
    m.push_back(E::item(32939, u"钢筋汇总参数设置"));
    m.push_back(E::item(32952, u"钢筋定尺与价格设置"));
    m.push_back(E::item(32953, u"钢筋进货单设置"));
    return m;
}

CVor_MenuEntries Vor_DuanLiaoViewMenu(int curPage, int pages)
{
    CVor_MenuEntries m = pagesAndPrint(curPage, pages);
    m.push_back(E::separator());
    m.push_back(E::item(32918, u"重新优化断料"));
    return m;
}

CVor_MenuEntries Vor_ContentsViewMenu(int curPage, int pages)
{
    return pagesAndPrint(curPage, pages);
}

// ---- the processing list -----------------------------------------------------------------------

CVor_MenuEntries Vor_ProcessViewMenu(const CVor_ProcessMenuState& s)
{
    CVor_MenuEntries m;
    if (s.curCol == 4 && s.steelLine) {
        m.push_back(E::item(32799, u"自动计算断料长度", s.autoLength));
        m.push_back(E::separator());
    }
    Vor_AddPageEntries(m, s.curPage, s.pages);
    addNewDeletePage(m, s.pages);
    m.push_back(E::separator());
    addClipboard(m, s.viewCanPaste);
    m.push_back(E::item(57632, u"删除\t\tDelete"));
    addPrintUndo(m, s.canUndo, s.canRedo);
    addMoveRows(m, s.contiguous);
    m.push_back(E::separator());
    CVor_MenuEntries insert = {E::item(32806, u"插入钢筋行   \t\tInsert"),
                               E::item(32874, u"插入构件编号行   \t\tCtrl+Insert"),
                               E::item(32873, u"插入杆件类型行"), E::item(32872, u"插入所在层行"),
                               E::item(32871, u"插入工程名称")};
    if (s.tableCanPaste)
        insert.push_back(E::item(32809, u"插入剪切板内容"));
    m.push_back(E::submenu(u"插入", std::move(insert)));
    m.push_back(E::separator());
    m.push_back(E::item(32815, u"数据检查"));
    m.push_back(E::separator());
    m.push_back(E::item(32885, u"从钢筋配料单导入"));
    m.push_back(E::item(32877, u"从其它加工单导入"));
    m.push_back(E::item(32897, u"导出到excel"));
    return m;
}

CVor_MenuEntries Vor_ProcessListViewMenu(int curPage, int pages, unsigned order, unsigned flags)
{
    CVor_MenuEntries m;
    Vor_AddPageEntries(m, curPage, pages);
    if (!m.empty())
        m.push_back(E::separator());
    m.push_back(E::item(57607, u"打印\t Ctrl+P"));
    m.push_back(E::item(32941, u"按从大到小进行排序", order == 0));
    m.push_back(E::item(32942, u"按从小到大进行排序", order == 1));
    m.push_back(E::item(32943, u"按原始顺序进行排序", order >= 2));
    m.push_back(E::separator());
    m.push_back(E::item(32944, u"箍筋进行合计", (flags & 1) != 0));
    m.push_back(E::item(32945, u"带弯曲钢筋（带拐）进行合计", (flags & 2) != 0));
    m.push_back(E::item(32946, u"直条钢筋进行合计", (flags & 4) != 0));
    return m;
}

// ---- the bar tag sheet -------------------------------------------------------------------------

const std::vector<CVor_TagLayout>& Vor_TagLayouts()
{
    static const std::vector<CVor_TagLayout> layouts = {
        {32875, 0, 8}, {32876, 1, 8}, {32888, 2, 16}, {32976, 3, 8},
        {32977, 4, 8}, {32982, 5, 10}, {32983, 6, 5}, {32984, 7, 12},
    };
    return layouts;
}

const std::vector<std::pair<UINT, unsigned>>& Vor_TagModes()
{
    static const std::vector<std::pair<UINT, unsigned>> modes = {
        {32877, 0}, {32879, 1}, {32878, 2}, {32909, 3}, {32910, 4}};
    return modes;
}

CVor_MenuEntries Vor_TagViewMenu(const CVor_TagMenuState& s)
{
    CVor_MenuEntries m = pagesAndPrint(s.curPage, s.pages);
    m.push_back(E::separator());

    CVor_MenuEntries layouts;
    if (s.layout <= 7) {
        auto add = [&](UINT id, unsigned code, const char16_t* text) {
            layouts.push_back(E::item(id, text, s.layout == code));
        };
        add(32976, 3, u"4×2竖料牌");
        add(32977, 4, u"2×4横料牌");
        add(32982, 5, u"5×2竖料牌");
        layouts.push_back(E::separator());
        add(32888, 2, u"4×4简易料牌");
        add(32984, 7, u"3×4简易料牌");
        layouts.push_back(E::separator());
        add(32875, 0, u"4×2竖折料牌");
        add(32876, 1, u"2×4横折料牌");
        add(32983, 6, u"单行连续打印模式");
    }
    m.push_back(E::submenu(u"料牌模式", std::move(layouts)));

    const unsigned d = s.diaOrder, l = s.lenOrder;
    m.push_back(E::separator());
    m.push_back(E::item(33021, u"按构件名称排序", d >= 2 && l >= 2));
    m.push_back(E::item(32941, u"按从大到小进行排序", d == 0));
    m.push_back(E::item(32942, u"按从小到大进行排序", d == 1));
    m.push_back(E::separator());
    m.push_back(E::item(32954, u"按从长到短进行排序", l == 0));
    m.push_back(E::item(32955, u"按从短到长进行排序", l == 1));
    m.push_back(E::separator());

    if (s.mode <= 4) {
        m.push_back(E::item(32877, u"生成全部料牌", s.mode == 0));
        m.push_back(E::item(32879, u"生成全部钢筋料牌", s.mode == 1));
        m.push_back(E::item(32909, u"只生成纵筋料牌", s.mode == 3));
        m.push_back(E::item(32910, u"只生成箍（拉）筋料牌", s.mode == 4));
        m.push_back(E::item(32878, u"生成构件料牌", s.mode == 2));
    }
    m.push_back(E::separator());
    m.push_back(E::item(32911, u"构件内相同钢筋料牌归并", s.merge));
    m.push_back(E::item(32913, u"相同钢筋料牌按件数拆分", s.split));
    return m;
}

// ---- the quantity list and the shared sheets -----------------------------------------------------

CVor_MenuEntries Vor_SLViewMenu(const CVor_SLMenuState& s)
{
    CVor_MenuEntries m;
    if (s.curCol == 4 && s.steelLine) {
        m.push_back(E::item(32799, u"自动计算断料长度", s.autoLength));
        m.push_back(E::separator());
    }
    Vor_AddPageEntries(m, s.curPage, s.pages);
    addNewDeletePage(m, s.pages);
    m.push_back(E::separator());
    if (s.rowSelected) {
        addClipboard(m, s.viewCanPaste);
        m.push_back(E::item(57632, u"删除\t\tDelete"));
    }
    addPrintUndo(m, s.canUndo, s.canRedo);
    addMoveRows(m, s.contiguous);
    if (s.rowSelected) {
        m.push_back(E::separator());
        CVor_MenuEntries insert = {E::item(32806, u"插入钢筋行   \t\tInsert"), E::item(32874, u"插入构件编号行   "),
                                   E::item(32873, u"插入杆件类型行")};
        if (s.tableCanPaste)
            insert.push_back(E::item(32809, u"插入剪切板内容"));
        m.push_back(E::submenu(u"插入", std::move(insert)));
    }
    m.push_back(E::submenu(u"钢筋编号", {E::item(32880, u"全表钢筋顺序编号"), E::item(32881, u"全表钢筋归并编号"),
                                        E::item(32883, u"构件内钢筋顺序编号"),
                                        E::item(32882, u"构件内钢筋归并编号"), E::item(32979, u"取消钢筋编号")}));
    m.push_back(E::separator());
    m.push_back(E::item(32815, u"数据检查"));
    m.push_back(E::separator());
    m.push_back(E::item(32885, u"从钢筋配料单导入"));
    m.push_back(E::item(32877, u"从钢筋明细表导入"));
    m.push_back(E::item(32897, u"导出到excel"));
    m.push_back(E::item(32939, u"算量汇总参数设置"));
    m.push_back(E::item(32940, u"钢筋规格排序归并", s.mergeSpecs));
    return m;
}

CVor_MenuEntries Vor_SLSummaryMenu(int curPage, int pages, unsigned diaOrder)
{
    CVor_MenuEntries m = pagesAndPrint(curPage, pages);
    m.push_back(E::item(32897, u"导出到excel"));
    m.push_back(E::item(32939, u"钢筋数据汇总参数设置"));
    m.push_back(E::item(33018, u"选择构件进行汇总"));
    m.push_back(E::item(33020, u"选择关键字进行汇总"));
    m.push_back(E::item(32941, u"按从大到小进行排序", diaOrder == 0));
    m.push_back(E::item(32942, u"按从小到大进行排序", diaOrder != 0));
    return m;
}

CVor_MenuEntries Vor_SLJointMenu(int curPage, int pages, bool quantityList)
{
    CVor_MenuEntries m = pagesAndPrint(curPage, pages);
    m.push_back(E::item(32897, u"导出到excel"));
    if (quantityList)
        m.push_back(E::item(32939, u"算量汇总参数设置"));
    return m;
}

CVor_MenuEntries Vor_SortViewMenu(const CVor_SortMenuState& s)
{
    CVor_MenuEntries m = pagesAndPrint(s.curPage, s.pages);
    m.push_back(E::separator());
    m.push_back(E::item(32940, u"相同钢筋规格归并排序", s.merge));
    m.push_back(E::submenu(u"钢筋归并信息显示设置", {E::item(33014, u"构件名(根数)", s.guibingShow == 1),
                                                   E::item(33015, u"钢筋编号(根数)", s.guibingShow == 2),
                                                   E::item(33016, u"构件名-钢筋编号(根数)", s.guibingShow == 3),
                                                   E::item(33013, u"不显示归并信息", s.guibingShow == 0)}));
    m.push_back(E::separator());
    m.push_back(E::item(32951, u"钢筋规格排序范围设置"));
    const unsigned g = s.gradeMask, k = s.kindMask;
    m.push_back(E::submenu(u"钢筋规格单独排序", {E::item(32947, u"一级钢筋(HPB300)规格排序", (g & 1) != 0),
                                               E::item(32948, u"二级钢筋(HPB335)规格排序", (g & 2) != 0),
                                               E::item(32949, u"三级钢筋(HPB400)规格排序", (g & 4) != 0),
                                               E::item(32950, u"四级钢筋(RRB400)规格排序", (g & 8) != 0),
                                               E::item(32959, u"冷轧带肋钢筋规格排序", (g & 16) != 0),
                                               E::item(32960, u"冷轧扭钢筋规格排序", (g & 32) != 0)}));
    m.push_back(E::submenu(u"钢筋类型单独排序", {E::item(32956, u"箍筋单独排序", (k & 1) != 0),
                                               E::item(32958, u"弯曲钢筋(带拐)单独排序", (k & 2) != 0),
                                               E::item(32957, u"直条钢筋单独排序", (k & 4) != 0)}));
    m.push_back(E::separator());
    m.push_back(E::item(33024, u"按钢筋弯折数排序", s.zheShu));
    m.push_back(E::separator());
    m.push_back(E::item(32941, u"按从大到小进行排序", s.diaOrder == 0));
    m.push_back(E::item(32942, u"按从小到大进行排序", s.diaOrder != 0));
    m.push_back(E::separator());
    m.push_back(E::item(32954, u"按从长到短进行排序", s.lenOrder == 0));
    m.push_back(E::item(32955, u"按从短到长进行排序", s.lenOrder == 1));
    m.push_back(E::item(32961, u"不按长度进行排序", s.lenOrder != 0 && s.lenOrder != 1));
    m.push_back(E::separator());
    m.push_back(E::item(33017, u"选择构件进行规格排序"));
    m.push_back(E::item(33019, u"按关键字进行规格排序"));
    m.push_back(E::item(32964, u"显示根数为非正数的钢筋", s.showZero));
    return m;
}

// ---- showing a menu ----------------------------------------------------------------------------

namespace {
void fill(QMenu* menu, const CVor_MenuEntries& entries)
{
    for (const E& e : entries) {
        switch (e.kind) {
        case E::Separator: menu->addSeparator(); break;
        case E::Submenu: fill(menu->addMenu(e.text), e.children); break;
        case E::Item: {
            QAction* a = menu->addAction(e.text);
            Vor_SetCommandId(a, e.id);
            if (e.checked) {
                a->setCheckable(true);
                a->setChecked(true);
            }
            a->setEnabled(!e.greyed);
            break;
        }
        }
    }
}
}

QMenu* Vor_CreateMenu(const CVor_MenuEntries& entries, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    fill(menu, entries);
    return menu;
}

CVor_MenuRunner Vor_SetMenuRunner(CVor_MenuRunner r)
{
    CVor_MenuRunner old = std::move(runner());
    runner() = std::move(r);
    return old;
}

UINT Vor_TrackMenu(const CVor_MenuEntries& entries, QPoint screenPoint, QWidget* owner)
{
    std::unique_ptr<QMenu> menu(Vor_CreateMenu(entries, owner));
    if (runner())
        return runner()(entries, *menu, screenPoint);
    QAction* chosen = menu->exec(screenPoint);
    return chosen ? Vor_CommandId(chosen) : 0;
}

void Vor_GreyUnhandled(CVor_MenuEntries& entries, CView* view)
{
    for (E& e : entries) {
        if (e.kind == E::Submenu) {
            Vor_GreyUnhandled(e.children, view);
            continue;
        }
        if (e.kind != E::Item || e.greyed || !e.id)
            continue;
        bool on = false;
        BOOL updated = FALSE;
        if (CMDIFrameWnd* main = AfxGetMainWnd()) {
            CCmdUI ui;
            ui.m_nID = e.id;
            updated = ui.DoUpdate(main, TRUE);
            on = ui.m_bEnabled;
        }
        // Without an update handler, a command the main frame's route does not take goes to the
        // view (Vor_RouteCommand).
        if (!on && !updated && view) {
            AFX_CMDHANDLERINFO info;
            on = view->OnCmdMsg(e.id, CN_COMMAND, nullptr, &info);
        }
        e.greyed = !on;
    }
}

void Vor_RouteCommand(CView* view, UINT id)
{
    if (!id)
        return;
    if (CMDIFrameWnd* main = AfxGetMainWnd())
        if (main->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr))
            return;
    if (view)
        view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
}
