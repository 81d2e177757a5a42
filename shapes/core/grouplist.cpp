/*
 * Reads and writes the shape group lists as XML. Parsing gathers the groups in a local list and
 * hands them over only once the whole document has proved well formed, so a broken file leaves the
 * caller an empty list and the answer 0. The start flag selects the list file, and reading and
 * writing each ask for their own path to it.
 */
#include "grouplist.h"

#include "codec.h"
#include "kurvelxml.h"
#include "shapeidfile.h"

#include <QXmlStreamReader>

namespace {
// The direct children of the current element as (name, text) pairs, in document order; the reader
// ends on the element's end. Text of nested elements is not taken.
std::vector<std::pair<QString, QString>> readChildren(QXmlStreamReader& xml)
{
    std::vector<std::pair<QString, QString>> children;
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        // Reading the text also moves past the child's end, so the loop goes on with the next
        // sibling.
        const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
        children.emplace_back(name, text);
    }
    return children;
}
} // namespace

int Kurvel_ParseGroupList(const QByteArray& bytes, CVor_GroupList& list)
{
    list = CVor_GroupList();
    CVor_GroupList read;
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("STEELCHANGYONG"))
        return 0;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("LIB")) {
            xml.skipCurrentElement();
            continue;
        }
        const auto children = readChildren(xml);
        size_t nameAt = children.size();
        for (size_t i = 0; i < children.size(); ++i) {
            if (children[i].first == QLatin1String("NAME")) {
                nameAt = i;
                break;
            }
        }
        size_t fileAt = children.size();
        // The search begins behind the caption: for FILE, NAME, FILE it takes the one at index 2.
        // Without a NAME it begins at the end, so the LIB adds neither a caption nor a file.
        for (size_t i = nameAt == children.size() ? children.size() : nameAt + 1; i < children.size(); ++i) {
            if (children[i].first == QLatin1String("FILE")) {
                fileAt = i;
                break;
            }
        }
        if (fileAt < children.size()) {
            const CString file = Vor_FromQString(children[fileAt].second);
            if (!Kurvel_IsBareFileName(file))
                continue; // neither its caption nor its file
            read.files.push_back(file);
        }
        // A caption without a FILE is still added, which makes names longer than files; paired()
        // reports that.
        if (nameAt < children.size())
            read.names.push_back(Vor_FromQString(children[nameAt].second));
    }
    // The loop above also ends on a syntax error, so only this test tells a complete list from a
    // broken one.
    if (xml.hasError())
        return 0;
    list = read;
    return 1;
}

QByteArray Kurvel_FormatGroupList(const CVor_GroupList& list)
{
    QByteArray out(KURVEL_XML_DECLARATION);
    out += "<STEELCHANGYONG>\r\n";
    const size_t n = std::min(list.names.size(), list.files.size());
    for (size_t i = 0; i < n; ++i) {
        const QByteArray name = Kurvel_XmlEscape(list.names[i]);
        out += "<LIB NAME=\"" + name + "\">\r\n";
        out += "<NAME>" + name + "</NAME>\r\n";
        out += "<FILE>" + Kurvel_XmlEscape(list.files[i]) + "</FILE>\r\n";
        out += "</LIB>\r\n";
    }
    out += "</STEELCHANGYONG>\r\n";
    return out;
}

CString Kurvel_GroupListFileName(int start)
{
    return start ? CString("startLib.xml") : CString("steelLib.xml");
}

int Kurvel_ReadGroupList(int start, CVor_GroupList& list)
{
    QByteArray bytes;
    if (!Kurvel_ReadBytes(Kurvel_ShapeFileReadPath(Kurvel_GroupListFileName(start)), bytes)) {
        list = CVor_GroupList();
        return 0;
    }
    return Kurvel_ParseGroupList(bytes, list);
}

int Kurvel_WriteGroupList(int start, const CVor_GroupList& list)
{
    return Kurvel_WriteBytes(Kurvel_ShapeFileWritePath(Kurvel_GroupListFileName(start)), Kurvel_FormatGroupList(list))
               ? 1
               : 0;
}
