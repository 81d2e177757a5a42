/*
 * Keeps pairs of a record id and a user text as heap objects owned by a vector, and moves them to
 * and from XML. Lookups scan from the front, so the first match in table order wins. New entries
 * come in through addRecord; readBytes feeds it with overwrite on, so a loaded file keeps the same
 * uniqueness as an edit. The start-point variants only choose another default path before they run
 * the shared code.
 */
#include "userid.h"

#include "codec.h"
#include "folders.h"
#include "kurvelxml.h"
#include "shapeidfile.h"

#include <QXmlStreamReader>

CVor_SteelModelUserId::~CVor_SteelModelUserId() = default;

CVor_SteelModelUserIdLib::~CVor_SteelModelUserIdLib()
{
    removeAll();
}

void CVor_SteelModelUserIdLib::removeAll()
{
    for (CVor_SteelModelUserId* e : m_entries)
        delete e;
    m_entries.clear();
}

int CVor_SteelModelUserIdLib::addRecord(CSteelRecordId id, CString text, int overwrite)
{
    // Gives an index, not a pointer, because the removal below needs the position for erase; -1
    // means the id has no entry.
    auto byId = [&]() {
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i]->m_id == id)
                return int(i);
        return -1;
    };
    if (text.IsEmpty()) {
        const int i = byId();
        if (i >= 0) {
            delete m_entries[size_t(i)];
            m_entries.erase(m_entries.begin() + i);
        }
        return 1;
    }
    int holder = -1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i]->m_useId == text) {
            holder = int(i);
            break;
        }
    }
    if (holder >= 0) {
        if (!overwrite)
            return 0;
        // The text stays where it is and changes owner. With A="x" and B="y", giving "x" to B
        // turns the first entry into B="x", and the loop below deletes the old B="y", so B ends
        // with one entry.
        m_entries[size_t(holder)]->m_id = id;
        for (size_t i = 0; i < m_entries.size();) {
            if (int(i) != holder && m_entries[i]->m_id == id) {
                delete m_entries[i];
                m_entries.erase(m_entries.begin() + long(i));
                // Erasing in front of the holder moves it down one place: holder 2 with entry 0
                // erased becomes 1. The index i stays, since the next entry has slid into its
                // slot.
                if (int(i) < holder)
                    --holder;
            } else {
                ++i;
            }
        }
        return 1;
    }
    const int own = byId();
    if (own >= 0)
        m_entries[size_t(own)]->m_useId = text;
    else
        m_entries.push_back(new CVor_SteelModelUserId(id, text));
    return 1;
}

CVor_SteelModelUserId* CVor_SteelModelUserIdLib::getModelUserId(CString text)
{
    for (CVor_SteelModelUserId* e : m_entries)
        if (e->m_useId == text)
            return e;
    return nullptr;
}

CVor_SteelModelUserId* CVor_SteelModelUserIdLib::getModelUserId(CSteelRecordId id)
{
    for (CVor_SteelModelUserId* e : m_entries)
        if (e->m_id == id)
            return e;
    return nullptr;
}

CSteelRecordId CVor_SteelModelUserIdLib::getRecordId(CString text)
{
    const CVor_SteelModelUserId* e = getModelUserId(text);
    return e ? e->m_id : CSteelRecordId();
}

CString CVor_SteelModelUserIdLib::getUseId(CSteelRecordId id)
{
    const CVor_SteelModelUserId* e = getModelUserId(id);
    return e ? e->m_useId : CString();
}

CString CVor_SteelModelUserIdLib::steelFilePath()
{
    return Vor_UserDataPath() + "steeluseIdLib.xml";
}

CString CVor_SteelModelUserIdLib::startFilePath()
{
    return Vor_UserDataPath() + "startuseIdLib.xml";
}

int CVor_SteelModelUserIdLib::readBytes(const QByteArray& bytes)
{
    removeAll();
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("STEEL_USERIDLIB"))
        return 0;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("USERID")) {
            xml.skipCurrentElement();
            continue;
        }
        // The children are collected before they are read, so the two fields can be picked by name
        // in either order.
        std::vector<std::pair<QString, QString>> children;
        while (xml.readNextStartElement()) {
            const QString name = xml.name().toString();
            children.emplace_back(name, xml.readElementText(QXmlStreamReader::SkipChildElements));
        }
        CSteelRecordId id;
        CString text;
        size_t from = 0;
        for (size_t i = 0; i < children.size(); ++i) {
            if (children[i].first == QLatin1String("RECORDID")) {
                id = CSteelRecordId::setId(Vor_FromQString(children[i].second));
                from = i + 1;
                break;
            }
        }
        bool found = false;
        // A USERID after the RECORDID is preferred; only when there is none does the second search
        // take one from anywhere in the element.
        for (size_t i = from; i < children.size() && !found; ++i) {
            if (children[i].first == QLatin1String("USERID")) {
                text = Vor_FromQString(children[i].second);
                found = true;
            }
        }
        if (!found) {
            for (size_t i = 0; i < children.size() && !found; ++i) {
                if (children[i].first == QLatin1String("USERID")) {
                    text = Vor_FromQString(children[i].second);
                    found = true;
                }
            }
        }
        // With no USERID child the text stays empty, and addRecord then removes an earlier entry
        // of that id. When a text occurs twice in the file, the later id takes over the earlier
        // entry.
        addRecord(id, text, 1);
    }
    // An XML error found late, such as a file cut off halfway, also throws away the entries
    // already read.
    if (xml.hasError()) {
        removeAll();
        return 0;
    }
    return 1;
}

QByteArray CVor_SteelModelUserIdLib::toBytes() const
{
    QByteArray out(KURVEL_XML_DECLARATION);
    out += "<STEEL_USERIDLIB>\r\n";
    for (const CVor_SteelModelUserId* e : m_entries) {
        out += "<USERID>\r\n";
        out += "<RECORDID>" + Kurvel_XmlEscape(e->m_id.ToString()) + "</RECORDID>\r\n";
        out += "<USERID>" + Kurvel_XmlEscape(e->m_useId) + "</USERID>\r\n";
        out += "</USERID>\r\n";
    }
    out += "</STEEL_USERIDLIB>\r\n";
    return out;
}

void CVor_SteelModelUserIdLib::readFile(CString path)
{
    removeAll();
    QByteArray bytes;
    if (Kurvel_ReadBytes(path.IsEmpty() ? steelFilePath() : path, bytes))
        readBytes(bytes);
}

void CVor_SteelModelUserIdLib::readStartFile(CString path)
{
    // The empty path is resolved here, because readFile would turn it into the bar-shape file.
    readFile(path.IsEmpty() ? startFilePath() : path);
}

int CVor_SteelModelUserIdLib::writeFile(CString path)
{
    return Kurvel_WriteBytes(path.IsEmpty() ? steelFilePath() : path, toBytes()) ? 1 : 0;
}

int CVor_SteelModelUserIdLib::writeStartFile(CString path)
{
    return writeFile(path.IsEmpty() ? startFilePath() : path);
}
