/*
 * Holds the state behind the library manager window and carries out its commands on a user part
 * and a system part. m_shown is the category on display, m_shapes a flat list of its record
 * pointers, and m_selShape an index into that list, so a change to the records has to be followed
 * by rebuildShapes(). m_sel keeps one category index per part, and workingPart() decides which
 * part an edit goes to. m_listsChanged and m_shapesChanged mark what has to be shown again. Some
 * commands write the library at once; others leave their change in memory until a later write().
 */
#include "libmanagermodel.h"

#include "codec.h"
#include "librarylock.h"
#include "modeluse.h"
#include "numtext.h"
#include "prompts.h"
#include "userid.h"

#include <QKeySequence>

const char* const CVor_LibManagerModel::kLibraryFilter =
    "钢筋大样库文件(*.vlb)|*.vlb|钢筋大样文件(*.stl)|*.stl|所有文件(*.*)|*.*||";
const char* const CVor_LibManagerModel::kShapeFilter = "钢筋大样文件(*.stl)|*.stl|所有文件(*.*)|*.*||";

namespace {
// Main ids a category of each part may take; a lookup by id finds the part by this range.
int firstMainId(int part)
{
    return part ? CVor_ModelRecordMainLib::m_SysStartIndex : CVor_ModelRecordMainLib::m_UseStartIndex;
}
int lastMainId(int part)
{
    // The two ranges touch without overlapping: the system part ends one below the first user
    // number.
    return part ? CVor_ModelRecordMainLib::m_UseStartIndex - 1 : 399;
}

// A standard key can have several bindings on one platform, such as Ctrl+C and Ctrl+Insert for
// Copy on Windows, so all of them are compared.
bool keyMatches(QKeySequence::StandardKey standard, const QKeySequence& pressed)
{
    for (const QKeySequence& binding : QKeySequence::keyBindings(standard))
        if (binding == pressed)
            return true;
    return false;
}
} // namespace

int Kurvel_LeadingInt(const CString& text)
{
    return Vor_atoi(text.GetString());
}

CVor_LibManagerModel::CVor_LibManagerModel(int start, int maintenance)
    : m_start(start ? 1 : 0), m_maintenance(maintenance ? 1 : 0)
{
    if (m_start)
        m_lib = std::make_unique<CVor_ModelStartMainLib>();
    else
        m_lib = std::make_unique<CVor_ModelRecordMainLib>();
}

CVor_LibManagerModel::~CVor_LibManagerModel() = default;

// The system part comes up first with its first category selected. The user part stays at -1 until
// openPane() or selectCategory() picks a category there.
void CVor_LibManagerModel::open()
{
    m_lib->loadLib("", USER);
    m_lib->loadLib("", SYSTEM);
    m_lib->getVer(m_ver[0], m_ver[1], m_ver[2]);
    m_sel[SYSTEM] = categories(SYSTEM)->GetSize() > 0 ? 0 : -1;
    m_sel[USER] = -1;
    show(m_sel[SYSTEM] >= 0 ? (*categories(SYSTEM))[0] : nullptr, 1);
    m_listsChanged[0] = m_listsChanged[1] = true;
}

// The number in a line is the position counted from 1, not the category's main id, so it changes
// when categories are removed or sorted.
std::vector<CString> CVor_LibManagerModel::categoryLines(int part) const
{
    std::vector<CString> lines;
    CVor_ModelRecordSubLibArray* array = categories(part);
    for (int i = 0; i < array->GetSize(); ++i) {
        CString line;
        line.Format("%d、%s", i + 1, (*array)[i]->name().GetString());
        lines.push_back(line);
    }
    return lines;
}

// The shape selection is dropped first, since the old index would point at a different shape in
// the new category. A null category gives an empty list.
void CVor_LibManagerModel::show(CVor_ModelRecordSubLib* category, int sysShown)
{
    m_shown = category;
    m_sysShown = sysShown ? 1 : 0;
    m_selShape = -1;
    rebuildShapes();
}

// The pointers are borrowed from the category, so one to a deleted record dangles until this has
// run. An index still in range is kept, and commands that reorder shapes set it themselves
// afterwards.
void CVor_LibManagerModel::rebuildShapes()
{
    m_shapes.clear();
    if (m_shown)
        for (int i = 0; i < m_shown->m_records.GetSize(); ++i)
            m_shapes.push_back(m_shown->m_records[i]);
    if (m_selShape >= int(m_shapes.size()))
        m_selShape = -1;
    m_shapesChanged = true;
}

void CVor_LibManagerModel::openPane(int part)
{
    part = part ? 1 : 0;
    CVor_ModelRecordSubLibArray* array = categories(part);
    if (m_sel[part] < 0 && array->GetSize() > 0) {
        m_sel[part] = 0;
        m_listsChanged[part] = true;
    }
    show(m_sel[part] >= 0 ? (*array)[m_sel[part]] : nullptr, part);
}

// An index outside the list clears the selection but leaves the category on display, so m_sel and
// m_shown can differ. Choosing the category already shown keeps the shape selection.
void CVor_LibManagerModel::selectCategory(int part, int index)
{
    part = part ? 1 : 0;
    CVor_ModelRecordSubLibArray* array = categories(part);
    if (index < 0 || index >= array->GetSize()) {
        m_sel[part] = -1;
        return;
    }
    m_sel[part] = index;
    if ((*array)[index] != m_shown)
        show((*array)[index], part);
}

void CVor_LibManagerModel::selectShape(int index)
{
    m_selShape = index >= 0 && index < int(m_shapes.size()) ? index : -1;
}

CVor_ModelRecord* CVor_LibManagerModel::selectedRecord() const
{
    return m_selShape >= 0 && m_selShape < int(m_shapes.size()) ? m_shapes[size_t(m_selShape)] : nullptr;
}

bool CVor_LibManagerModel::editable() const
{
    return !m_sysShown || m_maintenance;
}

// Outside maintenance the answer is the user part even while a system category is shown. That is
// how newFromReference() can take a system shape as its model and add the result to the user part.
int CVor_LibManagerModel::workingPart() const
{
    return m_sysShown && m_maintenance ? SYSTEM : USER;
}

CVor_ModelRecordSubLib* CVor_LibManagerModel::workingCategory() const
{
    const int part = workingPart();
    CVor_ModelRecordSubLibArray* array = categories(part);
    return m_sel[part] >= 0 && m_sel[part] < array->GetSize() ? (*array)[m_sel[part]] : nullptr;
}

// Compares pointers, not names or numbers; -1 means that the category is in neither part.
int CVor_LibManagerModel::partOf(CVor_ModelRecordSubLib* category) const
{
    for (int part : {USER, SYSTEM})
        for (int i = 0; i < categories(part)->GetSize(); ++i)
            if ((*categories(part))[i] == category)
                return part;
    return -1;
}

// run() does not ask for this answer, so the commands test their own conditions again.
bool CVor_LibManagerModel::isEnabled(int command) const
{
    switch (command) {
    case ID_NEW_CATEGORY:
    case ID_DELETE_CATEGORY:
    case ID_RENAME_CATEGORY:
    case ID_NEW_SHAPE:
        return editable();
    case ID_EDIT:
    case ID_CUT:
    case ID_DELETE:
    case ID_MOVE_FORWARD:
    case ID_MOVE_BACK:
        return editable() && selectedRecord();
    case ID_COPY:
    case ID_EXPORT_SHAPE:
    case ID_USER_ID:
        return selectedRecord() != nullptr;
    case ID_MOVE_TO:
        return m_maintenance && selectedRecord();
    case ID_PASTE:
        return editable() && m_clipboard && m_shown;
    default:
        return true;
    }
}

int CVor_LibManagerModel::run(int command)
{
    switch (command) {
    case ID_NEW_CATEGORY: return newCategory();
    case ID_DELETE_CATEGORY: return deleteCategory();
    case ID_RENAME_CATEGORY: return renameCategory();
    case ID_RENUMBER_CATEGORY: return renumberCategory();
    case ID_NEW_SHAPE: return newShape();
    case ID_NEW_FROM_REFERENCE: return newFromReference();
    case ID_EDIT: return editShape();
    case ID_COPY: return copyShape();
    case ID_CUT: return cutShape();
    case ID_PASTE: return pasteShape();
    case ID_DELETE: return deleteShape();
    case ID_IMPORT_LIB: return importLibrary();
    case ID_EXPORT_LIB: return exportLibrary();
    case ID_IMPORT_SHAPE: return importShape();
    case ID_EXPORT_SHAPE: return exportShape();
    case ID_BACKUP: return backup();
    case ID_RESTORE: return restore();
    // Forward means towards the start of the list, hence the step of -1.
    case ID_MOVE_FORWARD: return moveShape(-1);
    case ID_MOVE_BACK: return moveShape(1);
    case ID_MOVE_TO: return moveShapeTo();
    case ID_USER_ID: return userId();
    default: return 0;
    }
}

// --- Categories -------------------------------------------------------------------------------------

int CVor_LibManagerModel::newCategory()
{
    if (!editable())
        return 0;
    CString name;
    if (!inputText("创建钢筋库子类", "输入子类名称", name))
        return 0;
    const int part = workingPart();
    m_lib->AddNewSubLib(name, part);
    // The new category is not selected. Until one is picked, workingCategory() is null, and
    // renaming, renumbering, deleting or pasting changes nothing.
    m_sel[part] = -1;
    m_listsChanged[0] = m_listsChanged[1] = true;
    return 1;
}

int CVor_LibManagerModel::deleteCategory()
{
    if (!editable())
        return 0;
    if (Vor_MessageBox("确定要删除选中的钢筋类别及其所属的所有钢筋大样吗？", "请再次确认", MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return 0;
    CVor_ModelRecordSubLib* category = workingCategory();
    if (!category)
        return 0;
    const int part = workingPart();
    m_lib->removeSubLib(category, part);
    CVor_ModelRecordSubLibArray* array = categories(part);
    m_sel[part] = array->GetSize() > 0 ? 0 : -1;
    // Follows the removal directly so that m_shown does not keep pointing at the removed category;
    // the first one left, or null, takes its place.
    show(m_sel[part] >= 0 ? (*array)[0] : nullptr, part);
    m_listsChanged[part] = true;
    return 1;
}

int CVor_LibManagerModel::renameCategory()
{
    CVor_ModelRecordSubLib* category = workingCategory();
    if (!editable() || !category)
        return 0;
    CString name = category->name();
    if (!inputText("重命名钢筋库子类", "输入子类名称", name))
        return 0;
    category->changName(name);
    m_listsChanged[workingPart()] = true;
    return 1;
}

int CVor_LibManagerModel::renumberCategory()
{
    CVor_ModelRecordSubLib* category = workingCategory();
    if (!editable() || !category)
        return 0;
    CString text;
    text.Format("%d", category->MainId());
    if (!inputText("重新编号钢筋库子类", "输入子类新的编号", text))
        return 0;
    const int id = Kurvel_LeadingInt(text);
    const int part = workingPart();
    // Zero or the unchanged number ends the command without a message.
    if (id == 0 || id == category->MainId())
        return 0;
    // A number of the other part would move the shapes there for every lookup by id, and a number
    // another category has would make lookups find the wrong shapes.
    if (id < firstMainId(part) || id > lastMainId(part)) {
        CString message;
        message.Format("子库编号必须在%d到%d之间。", firstMainId(part), lastMainId(part));
        AfxMessageBox(message, MB_OK | MB_ICONWARNING);
        return 0;
    }
    CVor_ModelRecordSubLibArray* array = categories(part);
    for (int i = 0; i < array->GetSize(); ++i) {
        if ((*array)[i] != category && (*array)[i]->MainId() == id) {
            CString message;
            message.Format("子库编号%d已被类别“%s”使用。", id, (*array)[i]->name().GetString());
            AfxMessageBox(message, MB_OK | MB_ICONWARNING);
            return 0;
        }
    }
    category->changeMainId(id);
    // Sorting can move the category to another index, so it is looked up again by its pointer to
    // keep it selected.
    m_lib->sortSubLib(part);
    for (int i = 0; i < array->GetSize(); ++i)
        if ((*array)[i] == category)
            m_sel[part] = i;
    m_listsChanged[part] = true;
    if (category == m_shown)
        m_shapesChanged = true;
    return 1;
}

// --- Shapes -----------------------------------------------------------------------------------------

CVor_ModelRecord* CVor_LibManagerModel::newRecord() const
{
    return m_start ? new CVor_ModelStart : new CVor_ModelRecord;
}

// Common last step of newShape(), newFromReference() and importShape(), which keep ownership of
// the record they pass. Once a category has been chosen the answer is 1 even if the write fails,
// as write() shows its own message.
int CVor_LibManagerModel::addToChosen(CVor_ModelRecord* record)
{
    CVor_ModelRecordSubLib* chosen = chooseCategory(categories(workingPart()));
    if (!chosen)
        return 0;
    chosen->Add_Copy(record);
    if (chosen == m_shown)
        rebuildShapes();
    write(m_maintenance, true, true);
    return 1;
}

int CVor_LibManagerModel::newShape()
{
    if (!editable()) {
        AfxMessageBox("不能在系统库中新建钢筋！", MB_OK);
        return 0;
    }
    // An empty user part is offered a first category, so that there is one to choose for the new
    // shape. Cancelling that question does not keep the editor from opening.
    if (!m_sysShown && categories(USER)->GetSize() == 0)
        newCategory();
    std::unique_ptr<CVor_ModelRecord> record(newRecord());
    // A negative answer is an error and gets a message, 1 accepts the record, and other answers
    // drop it silently.
    const int answer = editRecord(record.get());
    if (answer < 0) {
        AfxMessageBox("对不起，程序出现异常。", MB_OK);
        return 0;
    }
    return answer == 1 ? addToChosen(record.get()) : 0;
}

int CVor_LibManagerModel::newFromReference()
{
    if (categories(USER)->GetSize() == 0)
        newCategory();
    CVor_ModelRecord* selected = selectedRecord();
    if (!selected)
        return 0;
    auto record = std::make_unique<CVor_ModelRecord>(selected);
    return editRecord(record.get()) == 1 ? addToChosen(record.get()) : 0;
}

int CVor_LibManagerModel::editShape()
{
    CVor_ModelRecord* selected = selectedRecord();
    if (!editable() || !selected)
        return 0;
    // The editor works on a copy, so any answer but 1 leaves the library's record untouched. The
    // result then goes into the existing object, which keeps the pointers in m_shapes and in the
    // category valid.
    auto copy = std::make_unique<CVor_ModelRecord>(selected);
    if (editRecord(copy.get()) != 1)
        return 0;
    // The edit stays in memory whatever the write answers; a failed write is said.
    selected->set(copy.get());
    m_shapesChanged = true;
    if (write(m_maintenance, true, true))
        refreshTheUseRecordArray();
    return 1;
}

// The clipboard has a record of its own, which cutShape() relies on when it deletes the original
// right afterwards. Later copies overwrite that same record.
int CVor_LibManagerModel::copyShape()
{
    CVor_ModelRecord* selected = selectedRecord();
    if (!selected)
        return 0;
    if (!m_clipboard)
        m_clipboard = std::make_unique<CVor_ModelRecord>();
    m_clipboard->set(selected);
    return 1;
}

// The format must hold one %s for the shape's id. A shape must be selected, because the selection
// is used here without a test; both callers check it first.
bool CVor_LibManagerModel::confirmRemove(const char* format)
{
    // The freed number goes to the next new shape of the category, and bar lists that keep it
    // would then show that shape.
    CString question;
    question.Format(format, selectedRecord()->getID().ToString().GetString());
    return AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The record leaves the array before it is deleted, and rebuildShapes() has to follow because
// m_shapes still holds the freed pointer. There is no write here, so cut and delete change the
// library in memory.
void CVor_LibManagerModel::removeSelected()
{
    CVor_ModelRecord* selected = selectedRecord();
    for (int i = 0; i < m_shown->m_records.GetSize(); ++i) {
        if (m_shown->m_records[i] == selected) {
            m_shown->m_records.RemoveAt(i);
            delete selected;
            break;
        }
    }
    m_selShape = -1;
    rebuildShapes();
}

int CVor_LibManagerModel::cutShape()
{
    if (!selectedRecord() || !editable())
        return 0;
    if (!confirmRemove("剪切后钢筋大样%s将从本类别中删除，其编号会分给以后新建的大样，确定要剪切吗？"))
        return 0;
    copyShape();
    removeSelected();
    return 1;
}

int CVor_LibManagerModel::pasteShape()
{
    if (!editable()) {
        AfxMessageBox("系统库不能新建大样", MB_OK);
        return 0;
    }
    // The target comes from the category selected in the working part, which can differ from the
    // one on display; the shape list is rebuilt only when they are the same.
    CVor_ModelRecordSubLib* target = workingCategory();
    if (!target || !m_clipboard || !m_shown)
        return 0;
    // An unchanged count is how a paste that added nothing is noticed.
    const int before = target->m_records.GetSize();
    target->Add_Copy(m_clipboard.get());
    if (target->m_records.GetSize() == before)
        return 0;
    if (target == m_shown)
        rebuildShapes();
    return 1;
}

int CVor_LibManagerModel::deleteShape()
{
    if (!selectedRecord() || !editable())
        return 0;
    if (!confirmRemove("删除后钢筋大样%s的编号会分给以后新建的大样，确定要删除吗？"))
        return 0;
    removeSelected();
    return 1;
}

// Swaps the selected shape with its neighbour. The records keep their ids and only their order
// changes; a step beyond either end does nothing.
int CVor_LibManagerModel::moveShape(int step)
{
    if (!canMove())
        return 0;
    const int from = m_selShape;
    const int to = from + step;
    if (to < 0 || to >= m_shown->m_records.GetSize())
        return 0;
    CVor_ModelRecord* moved = m_shown->m_records[from];
    m_shown->m_records.SetAt(from, m_shown->m_records[to]);
    m_shown->m_records.SetAt(to, moved);
    rebuildShapes();
    m_selShape = to;
    return 1;
}

int CVor_LibManagerModel::moveShapeTo()
{
    CVor_ModelRecord* selected = selectedRecord();
    if (!m_maintenance || !selected)
        return 0;
    CString text;
    if (!inputText("请输入移动位置", "请输入移动到哪个编号位置", text))
        return 0;
    const CSteelRecordId id = CSteelRecordId::setId(text);
    if (id.mainId < 0 || id.subId < 0)
        return 0;
    CVor_ModelRecordArray& records = m_shown->m_records;
    int target = -1;
    for (int i = 0; i < records.GetSize() && target < 0; ++i)
        if (records[i] != selected && records[i]->m_id == id)
            target = i;
    if (target < 0)
        return 0;
    // Taking the shape out shifts everything behind it down by one, so a target further back is
    // corrected and the shape lands directly before it. In A B C D E, moving B to E removes index
    // 1, lowers the target from 4 to 3 and gives A C D B E. Moving D to B needs no correction and
    // gives A D B C E.
    records.RemoveAt(m_selShape);
    if (target > m_selShape)
        --target;
    records.InsertAt(target, selected);
    rebuildShapes();
    m_selShape = target;
    return 1;
}

int CVor_LibManagerModel::renumberShape(int index, const CString* text)
{
    if (!m_maintenance || !text || index < 0 || index >= int(m_shapes.size()))
        return 0;
    CVor_ModelRecord* record = m_shapes[size_t(index)];
    // Takes the whole id or just its second part: both "3-12" and "12" give 12. What stands before
    // the dash is ignored, so a shape cannot change its category this way.
    const int dash = text->Find('-');
    const int sub = Kurvel_LeadingInt(dash >= 0 ? text->Mid(dash + 1) : *text);
    if (sub == record->m_id.subId) {
        m_shapesChanged = true;
        return 0;
    }
    // Two shapes of a category with one number would make every lookup find the first of them.
    CString message;
    if (sub < 1)
        message = "大样编号必须是大于0的整数。";
    for (CVor_ModelRecord* other : m_shapes)
        if (message.IsEmpty() && other != record && other->m_id.subId == sub)
            message.Format("大样编号%s已被使用。", other->m_id.ToString().GetString());
    // Set for a refused number too, so that the list can show the stored one again.
    m_shapesChanged = true;
    if (!message.IsEmpty()) {
        AfxMessageBox(message, MB_OK | MB_ICONWARNING);
        return 0;
    }
    record->m_id.subId = sub;
    return 1;
}

int CVor_LibManagerModel::userId()
{
    CVor_ModelRecord* selected = selectedRecord();
    if (!selected)
        return 0;
    const CSteelRecordId id = selected->getID();
    // The ids are read anew, changed and written back within one command, so no copy is held
    // between calls. m_start selects the same kind of file for both steps.
    CVor_SteelModelUserIdLib ids;
    if (m_start)
        ids.readStartFile("");
    else
        ids.readFile("");
    CString text;
    if (!inputText(m_start ? "图例用户自定义编号" : "钢筋大样用户自定义编号", "输入自定义编号", text))
        return 0;
    text.TrimLeft();
    // The first try passes 0 and does not override an id already in use. Only after a Yes is the
    // call repeated with 1.
    if (ids.addRecord(id, text, 0) != 1) {
        const CSteelRecordId holder = ids.getRecordId(text);
        CString question;
        question.Format("用户自定义编号[%s]已经用于[%d-%d],是否继续？", text.GetString(), holder.mainId, holder.subId);
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES)
            ids.addRecord(id, text, 1);
    }
    if (m_start)
        ids.writeStartFile("");
    else
        ids.writeFile("");
    m_shapesChanged = true;
    return 1;
}

// --- Files ------------------------------------------------------------------------------------------

int CVor_LibManagerModel::importLibrary()
{
    const CString path = Vor_OpenFileDialog(kLibraryFilter, "vlb", "*.vlb");
    if (path.IsEmpty())
        return 0;
    // No write() follows the import, unlike importShape(), which gets one through addToChosen().
    if (!m_lib->appendLib(path, USER)) {
        AfxMessageBox("导入失败：所选文件不是完好的钢筋大样库文件，大样库没有改变。", MB_OK | MB_ICONWARNING);
        return 0;
    }
    rebuildShapes();
    m_listsChanged[USER] = true;
    return 1;
}

int CVor_LibManagerModel::exportLibrary()
{
    const CString path = Vor_SaveFileDialog(kLibraryFilter, "vlb", "*.vlb");
    if (path.IsEmpty())
        return 0;
    return m_lib->saveLib(path, USER);
}

int CVor_LibManagerModel::importShape()
{
    const CString path = Vor_OpenFileDialog(kShapeFilter, "stl", "*.stl");
    if (path.IsEmpty())
        return 0;
    std::unique_ptr<CVor_ModelRecord> record(newRecord());
    if (!record->readFile(path)) {
        AfxMessageBox("导入失败：所选文件不是完好的钢筋大样文件，大样库没有改变。", MB_OK | MB_ICONWARNING);
        return 0;
    }
    return addToChosen(record.get());
}

int CVor_LibManagerModel::exportShape()
{
    CVor_ModelRecord* selected = selectedRecord();
    if (!selected)
        return 0;
    const CString path = Vor_SaveFileDialog(kShapeFilter, "stl", selected->getID().ToString() + ".stl");
    if (path.IsEmpty())
        return 0;
    return selected->saveFile(path);
}

int CVor_LibManagerModel::backup()
{
    // The suggested name carries the time down to the minute, so two backups within the same
    // minute are offered the same name. What gets saved is the library in memory, including
    // changes not written yet.
    const CString name = "用户钢筋库备份_" +
                         Vor_FromQString(Armix_BackupTime().toString(QStringLiteral("yyyy_MM_dd_HH_mm"))) + ".vlb";
    const CString path = Vor_SaveFileDialog(kLibraryFilter, "vlb", name);
    if (path.IsEmpty())
        return 0;
    return m_lib->saveLib(path, USER);
}

int CVor_LibManagerModel::restore()
{
    if (AfxMessageBox("进行此次操作后，目前的钢筋大样库将被取代，请确认是否执行此次操作？", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    const CString path = Vor_OpenFileDialog(kLibraryFilter, "vlb", "*.vlb");
    if (path.IsEmpty())
        return 0;
    if (AfxMessageBox("进行此次操作后，目前的钢筋大样库将被取代，请再次确认是否执行此次操作？", MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return 0;
    // Read into a scratch library first: a file that cannot be read replaces nothing.
    std::unique_ptr<CVor_ModelRecordMainLib> scratch(m_start ? new CVor_ModelStartMainLib : new CVor_ModelRecordMainLib);
    if (!scratch->restoreLib(path, USER)) {
        AfxMessageBox("恢复失败：所选文件不是完好的钢筋大样库文件，大样库没有改变。", MB_OK | MB_ICONWARNING);
        return 0;
    }
    CVor_LibraryLock lock;
    if (lock.acquire(m_lib->writePath(USER)) != CVor_LibraryLock::LOCKED) {
        AfxMessageBox("用户钢筋库正被其他程序写入或不可写，没有恢复，请稍后再试。", MB_OK | MB_ICONWARNING);
        return 0;
    }
    // The backup has to come before the replacement. It is also why write() is told below not to
    // make another one.
    m_lib->bakLib("", USER);
    m_lib->restoreLib(path, USER);
    // write() acquires this lock itself, so it is given back before that call.
    lock.release();
    CVor_ModelRecordSubLibArray* users = categories(USER);
    m_sel[USER] = users->GetSize() > 0 ? 0 : -1;
    // If a user category was on display, m_shown still points into the replaced part and must be
    // set anew. A system category on display is not affected.
    if (!m_sysShown)
        show(m_sel[USER] >= 0 ? (*users)[0] : nullptr, 0);
    m_listsChanged[USER] = true;
    write(false, true, false);
    return 1;
}

// --- Keys, OK and writing ---------------------------------------------------------------------------

int CVor_LibManagerModel::onKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Qt adds the keypad flag for keys on the number pad; without removing it, Ctrl with the
    // keypad's Insert would not match a binding for Ctrl+Insert.
    modifiers &= ~Qt::KeypadModifier;
    const QKeySequence pressed(QKeyCombination(modifiers, Qt::Key(key)));
    if (keyMatches(QKeySequence::Copy, pressed)) {
        copyShape();
        // The id is returned even if nothing was selected to copy, so it says which key was
        // recognised, not whether the command succeeded; 0 means no shortcut matched.
        return ID_COPY;
    }
    if (keyMatches(QKeySequence::Cut, pressed)) {
        cutShape();
        return ID_CUT;
    }
    if (keyMatches(QKeySequence::Paste, pressed)) {
        pasteShape();
        return ID_PASTE;
    }
    return 0;
}

void CVor_LibManagerModel::version(int& major, int& minor, int& build) const
{
    major = m_ver[0];
    minor = m_ver[1];
    build = m_ver[2];
}

// Changes only the numbers held here. They reach the library through ok() in maintenance mode or
// through saveSystem().
void CVor_LibManagerModel::setVersion(int major, int minor, int build)
{
    m_ver[0] = major;
    m_ver[1] = minor;
    m_ver[2] = build;
}

CString CVor_LibManagerModel::versionText() const
{
    CString text;
    text.Format("%d-%d-%d", m_ver[0], m_ver[1], m_ver[2]);
    return text;
}

// One lock on the user file covers both parts, so it is taken even when only the system part is
// written. A failed system save does not stop the user save: failed paths are gathered, one per
// line, into a single message. The answer is 1 only if every requested save succeeded.
int CVor_LibManagerModel::write(bool system, bool user, bool backupUser)
{
    CVor_LibraryLock lock;
    const CVor_LibraryLock::Result locked = lock.acquire(m_lib->writePath(USER));
    if (locked != CVor_LibraryLock::LOCKED) {
        AfxMessageBox(locked == CVor_LibraryLock::BUSY
                          ? "用户钢筋库正被其他程序写入，修改没有保存，请稍后再试。"
                          : "用户钢筋库所在的文件夹不可写，修改没有保存。",
                      MB_OK | MB_ICONWARNING);
        return 0;
    }
    // The user backup is optional, while the system part is backed up before each save. Both
    // happen before their file is overwritten.
    if (backupUser)
        m_lib->bakLib("", USER);
    CString failed;
    if (system) {
        m_lib->bakLib("", SYSTEM);
        if (!m_lib->saveLib("", SYSTEM))
            failed = m_lib->writePath(SYSTEM);
    }
    if (user && !m_lib->saveLib("", USER))
        failed += (failed.IsEmpty() ? "" : "\n") + m_lib->writePath(USER);
    if (failed.IsEmpty())
        return 1;
    AfxMessageBox("下列钢筋大样库文件是只读的或不能写入，修改没有保存：\n" + failed, MB_OK | MB_ICONWARNING);
    return 0;
}

int CVor_LibManagerModel::ok()
{
    // The result is set before writing, so the chosen shape is known even when the write fails and
    // the answer is 0.
    m_result = selectedRecord();
    if (m_maintenance)
        m_lib->setVer(m_ver[0], m_ver[1], m_ver[2]);
    return write(m_maintenance, true, false);
}

int CVor_LibManagerModel::saveSystem()
{
    if (!m_maintenance)
        return 0;
    m_lib->setVer(m_ver[0], m_ver[1], m_ver[2]);
    return write(true, false, false);
}

// --- Windows the dialog supplies -------------------------------------------------------------------

int CVor_LibManagerModel::inputText(const CString& caption, const CString& prompt, CString& text)
{
    return Vor_Question(caption, prompt, text) == IDOK ? 1 : 0;
}

// With null as the choice, addToChosen() stops before adding or writing anything.
CVor_ModelRecordSubLib* CVor_LibManagerModel::chooseCategory(CVor_ModelRecordSubLibArray*)
{
    return nullptr;
}

// The answer 0 counts as a cancelled edit, so newShape(), newFromReference() and editShape()
// discard the record they passed.
int CVor_LibManagerModel::editRecord(CVor_ModelRecord*)
{
    return 0;
}
