// Project registries, projects and construction parts, with their XML files.
#include "ProjectInfo.h"
#include "SetrixXml_p.h"

#include <algorithm>

using namespace setrix_detail;

IMPLEMENT_DYNAMIC(CVor_LayerInfo, CObject)
IMPLEMENT_DYNAMIC(CVor_BuildingInfo, CObject)
IMPLEMENT_DYNAMIC(CVor_ProjectInfo, CObject)

namespace {

// Reads the <Building> element the reader stands on, with its parts and element types.
bool readBuilding(QXmlStreamReader& r, CVor_BuildingInfo& b)
{
    b.m_name = attr(r, "name");
    b.m_path = attr(r, "path");
    b.m_unit = attr(r, "unit");
    b.m_preparer = attr(r, "preparer");
    b.m_checker = attr(r, "checker");
    b.m_flag = intAttr(r, "flag", 0);
    while (r.readNextStartElement()) {
        if (r.name() != QLatin1String("Layer")) {
            r.skipCurrentElement();
            continue;
        }
        CVor_LayerInfo* layer = new CVor_LayerInfo(attr(r, "name"));
        // The part belongs to b before its children are read, so b's destructor frees it even when
        // the XML breaks off below.
        b.m_layers.push_back(layer);
        while (r.readNextStartElement()) {
            if (r.name() == QLatin1String("Element"))
                layer->m_elements.push_back(attr(r, "name"));
            // This moves the reader to the end tag of the child, for Element as well. Without it
            // the next readNextStartElement would meet that end tag, answer false and end the loop
            // after the first element type.
            r.skipCurrentElement();
        }
    }
    // The loops also end when the parser fails, so only hasError tells a complete element from a
    // broken one.
    return !r.hasError();
}

// Serves both the single project file and the registry. The element and attribute names must stay
// the same as those readBuilding asks for.
void writeBuilding(QXmlStreamWriter& w, const CVor_BuildingInfo& b)
{
    w.writeStartElement(QStringLiteral("Building"));
    w.writeAttribute(QStringLiteral("name"), toQ(b.m_name));
    w.writeAttribute(QStringLiteral("path"), toQ(b.m_path));
    w.writeAttribute(QStringLiteral("unit"), toQ(b.m_unit));
    w.writeAttribute(QStringLiteral("preparer"), toQ(b.m_preparer));
    w.writeAttribute(QStringLiteral("checker"), toQ(b.m_checker));
    w.writeAttribute(QStringLiteral("flag"), QString::number(b.m_flag));
    for (const CVor_LayerInfo* l : b.m_layers) {
        w.writeStartElement(QStringLiteral("Layer"));
        w.writeAttribute(QStringLiteral("name"), toQ(l->m_name));
        for (const CString& e : l->m_elements) {
            w.writeEmptyElement(QStringLiteral("Element"));
            w.writeAttribute(QStringLiteral("name"), toQ(e));
        }
        w.writeEndElement();
    }
    w.writeEndElement();
}

// A folder without its trailing separators, for comparing.
CString bareFolder(CString folder)
{
    std::string& s = folder.str();
    // The size test keeps a lone "/" from becoming empty. "D:\jobs\" turns into "D:\jobs", while
    // separators inside the path stay as they are, so "D:/jobs" remains a different text.
    while (s.size() > 1 && (s.back() == '/' || s.back() == '\\'))
        s.pop_back();
    return folder;
}

} // namespace

// ---- CVor_LayerInfo ----

CString CVor_LayerInfo::getEleAt(int index) const
{
    if (index < 0 || index >= getEleCount())
        return CString();
    return m_elements[size_t(index)];
}

int CVor_LayerInfo::hasEle(const CString& name) const
{
    return std::find(m_elements.begin(), m_elements.end(), name) != m_elements.end() ? 1 : 0;
}

int CVor_LayerInfo::AddElementType(CString name)
{
    // Keeps the names within a part distinct, which the lookups by name rely on: they stop at the
    // first match.
    if (name.IsEmpty() || hasEle(name))
        return 0;
    m_elements.push_back(name);
    return 1;
}

int CVor_LayerInfo::removeEle(CString name)
{
    auto it = std::find(m_elements.begin(), m_elements.end(), name);
    if (it == m_elements.end())
        return 0;
    m_elements.erase(it);
    return 1;
}

int CVor_LayerInfo::renameEle(CString oldName, CString newName)
{
    auto it = std::find(m_elements.begin(), m_elements.end(), oldName);
    if (it == m_elements.end() || newName.IsEmpty())
        return 0;
    // Tested before hasEle, which would find the entry itself and refuse a rename to the same
    // name.
    if (newName == oldName)
        return 1;
    if (hasEle(newName))
        return 0;
    *it = newName;
    return 1;
}

// ---- CVor_BuildingInfo ----

CVor_BuildingInfo::CVor_BuildingInfo(const CVor_BuildingInfo& other) : CObject()
{
    *this = other;
}

CVor_BuildingInfo& CVor_BuildingInfo::operator=(const CVor_BuildingInfo& other)
{
    if (this == &other)
        return *this;
    // Each project deletes its own parts, so the parts are copied as new objects and never shared
    // by pointer. The copies are complete before the old parts are deleted.
    std::vector<CVor_LayerInfo*> layers;
    for (const CVor_LayerInfo* l : other.m_layers)
        layers.push_back(new CVor_LayerInfo(*l));
    removeAllLayers();
    m_layers.swap(layers);
    m_name = other.m_name;
    m_path = other.m_path;
    m_unit = other.m_unit;
    m_preparer = other.m_preparer;
    m_checker = other.m_checker;
    m_flag = other.m_flag;
    return *this;
}

CVor_BuildingInfo::~CVor_BuildingInfo()
{
    removeAllLayers();
}

// Pointers obtained from AddLayerInfo or getLayerAt are invalid afterwards. The same holds after
// an assignment or a successful readFile, which both come through here.
void CVor_BuildingInfo::removeAllLayers()
{
    for (CVor_LayerInfo* l : m_layers)
        delete l;
    m_layers.clear();
}

CVor_LayerInfo* CVor_BuildingInfo::AddLayerInfo(CString name)
{
    if (name.IsEmpty())
        return nullptr;
    CVor_LayerInfo* l = new CVor_LayerInfo(name);
    m_layers.push_back(l);
    return l;
}

int CVor_BuildingInfo::remove(CVor_LayerInfo* layer)
{
    auto it = std::find(m_layers.begin(), m_layers.end(), layer);
    if (!layer || it == m_layers.end())
        return 0;
    // Only the pointer leaves the list; from here on the caller has to delete the part.
    m_layers.erase(it);
    return 1;
}

CVor_LayerInfo* CVor_BuildingInfo::getLayerAt(int index) const
{
    if (index < 0 || index >= getLayerCount())
        return nullptr;
    return m_layers[size_t(index)];
}

int CVor_BuildingInfo::readFile(CString path)
{
    QByteArray bytes;
    if (!readWhole(path, bytes))
        return 0;
    QXmlStreamReader r(bytes);
    if (!r.readNextStartElement() || r.name() != QLatin1String("Building"))
        return 0;
    // Everything is parsed into this local object and assigned at the very end, so each early
    // return leaves the current project alone. The assignment copies the parts, and the local
    // object frees its own.
    CVor_BuildingInfo read;
    if (!readBuilding(r, read))
        return 0;
    // Nothing but white space and comments may follow the root.
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement())
            return 0;
    }
    // atEnd is also true once the reader has met an error, so a malformed tail shows only here.
    if (r.hasError())
        return 0;
    *this = read;
    return 1;
}

int CVor_BuildingInfo::writeFile(CString path) const
{
    return writeXml(path, [this](QXmlStreamWriter& w) { writeBuilding(w, *this); }) ? 1 : 0;
}

// ---- CVor_ProjectInfo ----

CVor_ProjectInfo::~CVor_ProjectInfo()
{
    removeAll();
}

void CVor_ProjectInfo::removeAll()
{
    // Deleting a project deletes its parts too, through its destructor.
    for (CVor_BuildingInfo* b : m_buildings)
        delete b;
    m_buildings.clear();
}

int CVor_ProjectInfo::remove(CVor_BuildingInfo* building)
{
    auto it = std::find(m_buildings.begin(), m_buildings.end(), building);
    if (!building || it == m_buildings.end())
        return 0;
    // The project is now the caller's to delete or to add to a list again.
    m_buildings.erase(it);
    return 1;
}

CVor_BuildingInfo* CVor_ProjectInfo::findBuildingFile2(CString folder) const
{
    const CString want = bareFolder(folder);
    // Without this test an empty folder would match the first project whose path is empty.
    if (want.IsEmpty())
        return nullptr;
    for (CVor_BuildingInfo* b : m_buildings)
        if (bareFolder(b->m_path) == want)
            return b;
    return nullptr;
}

CVor_BuildingInfo* CVor_ProjectInfo::GetAt(int index) const
{
    if (index < 0 || index >= GetSize())
        return nullptr;
    return m_buildings[size_t(index)];
}

// A project must be in the list only once and must come from new, since removeAll deletes every
// entry.
void CVor_ProjectInfo::Add(CVor_BuildingInfo* building)
{
    if (building)
        m_buildings.push_back(building);
}

void CVor_ProjectInfo::InsertAt(int index, CVor_BuildingInfo* building)
{
    if (!building)
        return;
    // With two projects, index -3 becomes 0 and index 9 becomes 2, which is the end position, so
    // the insertion is valid for any index.
    const size_t at = size_t(std::clamp(index, 0, GetSize()));
    m_buildings.insert(m_buildings.begin() + std::ptrdiff_t(at), building);
}

int CVor_ProjectInfo::readFile(CString path)
{
    QByteArray bytes;
    if (!readWhole(path, bytes))
        return 0;
    QXmlStreamReader r(bytes);
    if (!r.readNextStartElement() || r.name() != QLatin1String("ProjectInfo"))
        return 0;
    const CString text = attr(r, "text");
    std::vector<CVor_BuildingInfo*> read;
    // Frees the projects read so far and answers 0, so that a failing branch can return its result
    // directly. The vector holds plain pointers and would not free them itself.
    auto dropRead = [&read]() {
        for (CVor_BuildingInfo* b : read)
            delete b;
        return 0;
    };
    while (r.readNextStartElement()) {
        if (r.name() != QLatin1String("Building")) {
            r.skipCurrentElement();
            continue;
        }
        CVor_BuildingInfo* b = new CVor_BuildingInfo;
        // Listed before it is filled, so that dropRead also frees a project whose reading fails
        // halfway.
        read.push_back(b);
        if (!readBuilding(r, *b))
            return dropRead();
    }
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement())
            return dropRead();
    }
    if (r.hasError())
        return dropRead();
    // Nothing can be refused after this point, so the old projects may go. removeAll leaves an
    // empty vector, and the swap therefore hands nothing back to read that would need deleting.
    removeAll();
    m_buildings.swap(read);
    m_text = text;
    return 1;
}

int CVor_ProjectInfo::writeFile(CString path) const
{
    return writeXml(path, [this](QXmlStreamWriter& w) {
        w.writeStartElement(QStringLiteral("ProjectInfo"));
        w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
        w.writeAttribute(QStringLiteral("text"), toQ(m_text));
        // The order of the list is the order in the file, and readFile restores it.
        for (const CVor_BuildingInfo* b : m_buildings)
            writeBuilding(w, *b);
        w.writeEndElement();
    }) ? 1 : 0;
}
