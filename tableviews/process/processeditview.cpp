/*
 * Edits the processing list cell by cell: the line's kind and the column decide which editor
 * opens, and the finished text is written back into the line. EditCell opens an editor at a point
 * and EditCurCell opens one from a typed character; initialText tells both whether a cell takes
 * text. applyToLine stores the result and has the table regenerate its data. The same column
 * numbers run through all four, so a changed column has to be changed in each. The check report
 * and the imports work on the whole table.
 */
#include "processeditview.h"

#include "afxdc.h"
#include "barlist/setuptable.h"
#include "folders.h"
#include "inplaceedit.h"
#include "process/processtable.h"
#include "prompts.h"
#include "safesave.h"
#include "tableeditdlg.h"
#include "variable.h"
#include "export/exportcommon.h"

#include <QDateTime>

namespace {
// Kinds of the row-kind names, by index.
const unsigned kKindOfName[4] = {VOR_PEDIT_PROJECT, VOR_PEDIT_STORY, VOR_PEDIT_ELETYPE, VOR_PEDIT_ELEMENT};

// The index of the kind's name; -1 for a bar line.
int nameOfKind(unsigned kind)
{
    for (int i = 0; i < 4; ++i)
        if (kKindOfName[i] == kind)
            return i;
    return -1;
}
} // namespace

CVor_ProcessTableEditView::CVor_ProcessTableEditView()
{
    rowKindNames();
}

const CStringArray& CVor_ProcessTableEditView::rowKindNames()
{
    static CStringArray names;
    // Filled on the first call only. The order has to match kKindOfName, because an index found in
    // one is used in the other.
    if (names.GetSize() == 0) {
        names.Add("工程行");
        names.Add("所在层行");
        names.Add("构件类型");
        names.Add("构件编号");
    }
    return names;
}

CString CVor_ProcessTableEditView::reportPath()
{
    return Vor_UserDataPath() + "/加工单检查报告.html";
}

// ---- editors ----

bool CVor_ProcessTableEditView::initialText(int row, int col, CPoint pt, CString& text, bool typed)
{
    auto* line = lineAt<CVor_ProcessTableEditLine>(row);
    if (!line)
        return false;
    if (!line->isSteelLine()) {
        // EditCell opens the kind list for column 0 before it gets here, so only typing reaches
        // the heading text from that column.
        if (col < 1 && !typed)
            return false;
        text = line->getHeadingText();
        return true;
    }
    CVor_ProcessSteel* bar = line->getProcessSteel();
    switch (col) {
    case 1: text = bar->getSteelId(); return true;
    case 2: text = specText(*bar); return true;
    // A length that is worked out automatically is not edited by hand, so no editor opens.
    case 4:
        if (bar->isAutoLength())
            return false;
        text = lengthText(*bar);
        return true;
    case 5: text = countText(*bar); return true;
    case 7:
        // Only the first entry of m_lpArray can be edited, and only when there is one; applyToLine
        // makes the same test before writing.
        if (bar->getLPNum() < 1)
            return false;
        text = bar->m_lpArray[0].m_text;
        return true;
    case 8: text = bar->getRemark(); return true;
    default: (void)pt; return false;
    }
}

void CVor_ProcessTableEditView::EditCell(int row, int col, CPoint pt)
{
    auto* line = lineAt<CVor_ProcessTableEditLine>(row);
    if (!line)
        return;
    if (col == 0) {
        // A VOR_PEDIT_STORY line gives index 1 and opens the list on its second name. A bar line
        // gives -1, so the list opens with an empty text instead of indexing the names with -1.
        const int name = nameOfKind(line->getType());
        openKindList(row, col, rowKindNames(), name < 0 ? CString() : rowKindNames()[name]);
        return;
    }
    CRect rect;
    int height = 0;
    CString text;
    if (line->isSteelLine() && col == 3) {
        // In the shape column the text and the rectangle belong to a single shape variable, so
        // both come from shapeVarEditor, which needs the click point. Other cells use the cell's
        // own text and place.
        if (!shapeVarEditor(line->getProcessSteel(), pt, text, rect, height))
            return;
    } else {
        if (!initialText(row, col, pt, text, false) || !cellPlace(row, col, rect, height))
            return;
    }
    openEditBox(this, rect, row, col, text, height, kCellStyle);
}

void CVor_ProcessTableEditView::EditCurCell(char ch)
{
    if (!m_table)
        return;
    const int row = m_table->getCurRow(), col = m_table->getCurCol();
    if (row < 1 || col < 0)
        return;
    auto* line = lineAt<CVor_ProcessTableEditLine>(row);
    if (!line)
        return;
    CString text;
    // Typing has no target in these columns of a bar line: 0 is the kind list, 3 needs a click
    // point to choose a variable, and 6 has no text in initialText.
    if (line->isSteelLine() && (col == 0 || col == 3 || col == 6))
        return;
    // The text fetched here only tells whether the cell can be edited. The box opens with the
    // typed character instead, so typing 5 on a cell holding 12 starts with 5.
    if (!initialText(row, col, CPoint(), text, true))
        return;
    CRect rect;
    int height = 0;
    if (!cellPlace(row, col, rect, height))
        return;
    // ES_WANTRETURN makes Enter insert a line break in a multi-line edit box; a box opened by
    // typing goes without it.
    openEditBox(this, rect, row, col, CString(ch, 1), height, kCellStyle & ~DWORD(ES_WANTRETURN), true);
}

int CVor_ProcessTableEditView::isCanEditVar(int row, int col, CPoint pt)
{
    auto* line = lineAt<CVor_ProcessTableEditLine>(row);
    if (!line || !line->isSteelLine())
        return 0;
    return canEditVarAt(line->getProcessSteel(), col, pt);
}

// ---- keys and mouse ----

bool CVor_ProcessTableEditView::isSteelRow(int row)
{
    auto* line = lineAt<CVor_ProcessTableEditLine>(row);
    return line && line->isSteelLine();
}

void CVor_ProcessTableEditView::OnLButtonDblClk(UINT flags, CPoint point)
{
    // An open editor is ended first, so the double click does not act on the table while an edit
    // is running.
    endEdit();
    if (m_table) {
        CPoint lp = point;
        DPtoLP(lp);
        int row = -1, col = -1;
        m_table->HitTest(lp, row, col);
        if (row == VOR_ROW_FIELD && col >= 0) {
            CWnd* owner = GetParent();
            EditoutSideVar(row, col, point, owner && owner->GetParent() ? owner->GetParent() : owner);
        } else if (row > 0 && m_table->haveContent(row) && col == 3) {
            auto* line = lineAt<CVor_ProcessTableEditLine>(row);
            // A selected row takes precedence over the row that was hit: with row 5 selected, a
            // hit on row 7 changes row 5.
            if (line && line->isSteelLine())
                changeSteel(m_table->getSelectRow() > 0 ? m_table->getSelectRow() : row, 3);
        }
    }
    CVor_TableViewBase::OnLButtonDblClk(flags, point);
}

// ---- the end of an edit ----

bool CVor_ProcessTableEditView::applyToLine(int row, int col, const CString& t)
{
    auto* table = dynamic_cast<CVor_ProcessTable*>(m_table);
    auto* line = lineAt<CVor_ProcessTableEditLine>(row);
    if (!table || !line)
        return false;
    if (col == 0) {
        // Text that matches none of the four names leaves the kind at bar line.
        unsigned kind = VOR_PEDIT_STEEL;
        for (int i = 0; i < 4; ++i)
            if (t == rowKindNames()[i])
                kind = kKindOfName[i];
        // A heading takes only a row-kind name: any other text would make it a bar line without
        // its name.
        if (!line->isSteelLine() && kind == VOR_PEDIT_STEEL)
            return false;
        // A line whose bar is null takes the new kind in place, as there is no bar to lose.
        // Otherwise a new line of that kind is inserted.
        if (line->getProcessSteel()->isNull())
            line->setType(kind);
        else
            table->InsertRow(int(kind));
    } else if (line->isSteelLine()) {
        // The defaults have to be filled in before the switch; afterwards they could overwrite the
        // value just entered.
        if (line->isNull())
            table->getDefualtValueFromPrvLine(line);
        CVor_ProcessSteel* bar = line->getProcessSteel();
        switch (col) {
        case 1: bar->setSteelId(t); break;
        case 2:
            // A rejected specification or shape value leaves here, before the null marks are
            // cleared and the data is regenerated.
            if (!applySpec(*bar, t))
                return false;
            break;
        case 3:
            if (!applyShapeVar(*bar, t))
                return false;
            break;
        case 4: applyLength(*bar, t); break;
        case 5: applyCount(*bar, t, false); break;
        case 7:
            if (bar->getLPNum() > 0)
                bar->m_lpArray[0].m_text = t;
            break;
        case 8: bar->setRemark(t); break;
        default: break;
        }
        line->setSteelNull(0);
    } else {
        switch (line->getType()) {
        case VOR_PEDIT_ELEMENT: line->setEle(t); break;
        case VOR_PEDIT_ELETYPE: line->setEleType(t); break;
        case VOR_PEDIT_STORY: line->setStory(t); break;
        // A heading of any kind not listed above stores its text as the project.
        default: line->setProject(t); break;
        }
    }
    // Cleared before regenData, so that the regeneration already finds the line filled.
    line->setNull(0);
    table->regenData();
    return true;
}

// ---- the data check ----

void CVor_ProcessTableEditView::checkTable()
{
    auto* table = dynamic_cast<CVor_ProcessTable*>(m_table);
    if (!table)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    CString html;
    html.Format("<HTML>\n<HEAD>\n<META http-equiv=\"Content-Type\" content=\"text/html; charset=GBK\">\n"
                "<TITLE>加工单数据检查</TITLE>\n</HEAD>\n<BODY>\n"
                "<P align=center><B><FONT size=8 color=blue>检查报告</FONT></B></P>\n"
                "<P><B><I><FONT size=2 color=#0033FF>检查时间：%d-%d-%d %d:%d</FONT></I></B></P>\n",
                now.date().year(), now.date().month(), now.date().day(), now.time().hour(), now.time().minute());
    // CheckData gets the opened page to write its findings into. A result of 1 means the list
    // passed, and a report file from an earlier check stays untouched.
    if (table->CheckData(html) == 1) {
        AfxMessageBox("表单检查通过！", MB_ICONINFORMATION);
        return;
    }
    html += "\n</BODY>\n</HTML>";
    const CString path = reportPath();
    Vor_CreateDirectory(Vor_UserDataPath());
    CString error;
    const bool written = Vor_SafeSave(
        path, [&](CFile& f) { f.Write(html.GetString(), UINT(html.GetLength())); }, &error);
    if (!written) {
        CString message;
        message.Format("无法写入检查报告：%s\n%s", path.GetString(), error.GetString());
        AfxMessageBox(message, MB_ICONERROR);
        return;
    }
    Vor_OpenExportedFile(path);
}

// ---- imports ----

void CVor_ProcessTableEditView::importSteelFromProcess()
{
    auto* table = dynamic_cast<CVor_ProcessTable*>(m_table);
    if (!table)
        return;
    // The file is read into a scratch table, so a cancelled or failed read leaves the edited list
    // as it was.
    CVor_ProcessTable scratch;
    if (!readScratch(scratch, "钢筋加工明细单(*.jgd)|*.jgd||", "jgd"))
        return;
    // The lines are appended without any conversion here, so lists with different shape units are
    // refused.
    if (unitOf(scratch, 3) != unitOf(*table, 3)) {
        AfxMessageBox("两个加工单钢筋形状单位不一致，无法导入！");
        return;
    }
    // Empty lines at the end go first, or they would be left as a gap before the imported lines.
    table->clearNullLineOfEnd();
    table->append(&scratch);
    repaint();
}

void CVor_ProcessTableEditView::importSteelFromSetUp()
{
    auto* table = dynamic_cast<CVor_ProcessTable*>(m_table);
    if (!table)
        return;
    CVor_SetupTable scratch;
    if (!readScratch(scratch, "钢筋配料单(*.pld)|*.pld||", "pld"))
        return;
    // The shape column is 4 in a bar list and 3 in a processing list, hence the two column
    // numbers.
    if (unitOf(scratch, 4) != unitOf(*table, 3)) {
        AfxMessageBox("钢筋配料单与加工单钢筋形状单位不一致，无法导入！");
        return;
    }
    const int merge = AfxMessageBox("配料单中相同钢筋是否归并为一种加工钢筋？", MB_YESNO | MB_ICONQUESTION) != IDNO;
    table->import(scratch.transformProcess(merge ? 1 : 0, 1));
    repaint();
}
