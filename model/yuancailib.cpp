// The raw-material list read from its XML file.
#include "optimize.h"

#include "codec.h"
#include "numtext.h"

#include <QFile>
#include <QXmlStreamReader>

#include <utility>
#include <vector>

namespace {

// A raw-material list is a few kilobytes; anything far larger is not one.
const qint64 kMaxFileSize = 16 * 1024 * 1024;

CString numberText(const QStringView& text)
{
    return Vor_FromQString(text.toString());
}

// Reads the token stream; false on any error, a document type declaration or an entity
// reference. Nothing of a declaration is ever expanded: the reader stops at its token.
bool nextToken(QXmlStreamReader& r)
{
    const QXmlStreamReader::TokenType t = r.readNext();
    if (r.hasError())
        return false;
    if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference)
        return false;
    return true;
}

// Skips the element the reader stands on (its start tag just read), nested content included.
bool skipElement(QXmlStreamReader& r)
{
    int level = 1;
    while (level > 0) {
        if (!nextToken(r))
            return false;
        if (r.isStartElement())
            ++level;
        else if (r.isEndElement())
            --level;
    }
    return true;
}

// The text of the element the reader stands on; child elements are skipped.
bool elementText(QXmlStreamReader& r, QString& text)
{
    text.clear();
    int level = 1;
    while (level > 0) {
        if (!nextToken(r))
            return false;
        if (r.isStartElement())
            ++level;
        else if (r.isEndElement())
            --level;
        else if (level == 1 && (r.isCharacters()))
            text += r.text();
    }
    return true;
}

// One "STEEL" element: attributes DN, TYPE, GRADE, then a child PRICE and a child LENGTH that
// is looked for after the PRICE (anywhere when there is no PRICE).
bool readSteel(QXmlStreamReader& r, CVor_SteelYuanCai& y)
{
    const QXmlStreamAttributes a = r.attributes();
    y.m_diameter = float(Vor_atof(numberText(a.value(QStringLiteral("DN")))));
    y.m_type = unsigned(Vor_atoi(numberText(a.value(QStringLiteral("TYPE")))));
    y.m_grade = unsigned(Vor_atoi(numberText(a.value(QStringLiteral("GRADE")))));

    // The element's children in order, with their texts.
    std::vector<std::pair<QString, QString>> children;
    for (;;) {
        if (!nextToken(r))
            return false;
        if (r.isEndElement())
            break;
        if (!r.isStartElement())
            continue;
        QString name = r.name().toString();
        QString text;
        if (!elementText(r, text))
            return false;
        children.emplace_back(std::move(name), std::move(text));
    }
    size_t from = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i].first == u"PRICE") {
            y.m_price = float(Vor_atof(numberText(children[i].second)));
            from = i + 1;
            break;
        }
    }
    for (size_t i = from; i < children.size(); ++i) {
        if (children[i].first == u"LENGTH") {
            y.m_length = Vor_atoi(numberText(children[i].second));
            break;
        }
    }
    return true;
}

} // namespace

CVor_SteelYuanCaiLib::~CVor_SteelYuanCaiLib()
{
    removeAllYuanCai();
}

void CVor_SteelYuanCaiLib::removeAllYuanCai()
{
    for (CVor_SteelYuanCai* y : m_yuanCai)
        delete y;
    m_yuanCai.clear();
    m_yuanCai.shrink_to_fit();
}

const CVor_SteelYuanCai* CVor_SteelYuanCaiLib::GetAt(int index) const
{
    if (index < 0 || index >= GetSize())
        return nullptr;
    return m_yuanCai[size_t(index)];
}

int CVor_SteelYuanCaiLib::readFile(CString path)
{
    removeAllYuanCai();
    if (path.IsEmpty())
        return 0;
    QFile f(Vor_ToQString(path));
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFileSize)
        return 0;
    // Read in pieces: asking for the whole limit at once would set aside the whole limit.
    QByteArray bytes;
    while (bytes.size() <= kMaxFileSize) {
        const QByteArray piece = f.read(65536);
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (f.error() != QFileDevice::NoError || bytes.size() > kMaxFileSize)
        return 0;

    QXmlStreamReader r(bytes);
    std::vector<CVor_SteelYuanCai*> read;
    auto fail = [&read]() {
        for (CVor_SteelYuanCai* y : read)
            delete y;
        return 0;
    };
    // Up to the root element.
    for (;;) {
        if (!nextToken(r) || r.atEnd())
            return fail();
        if (r.isStartElement())
            break;
    }
    if (r.name() != u"STEELYUANCAI")
        return fail();
    for (;;) {
        if (!nextToken(r))
            return fail();
        if (r.isEndElement())
            break;
        if (!r.isStartElement())
            continue;
        if (r.name() != u"STEEL") {
            if (!skipElement(r))
                return fail();
            continue;
        }
        auto* y = new CVor_SteelYuanCai();
        read.push_back(y);
        if (!readSteel(r, *y))
            return fail();
    }
    // The rest of the document must be well-formed too.
    while (!r.atEnd()) {
        if (!nextToken(r))
            return fail();
    }
    m_yuanCai = std::move(read);
    return 1;
}

int CVor_SteelYuanCaiLib::writeFile(CString) const
{
    return 0;
}

const CVor_SteelYuanCai* CVor_SteelYuanCaiLib::find(float diameter, unsigned int grade, unsigned int type) const
{
    for (const CVor_SteelYuanCai* y : m_yuanCai)
        if (y->m_diameter == diameter && y->m_grade == grade && y->m_type == type)
            return y;
    return nullptr;
}

int CVor_SteelYuanCaiLib::getYuanCaiLength(float diameter, unsigned int grade, unsigned int type) const
{
    const CVor_SteelYuanCai* y = find(diameter, grade, type);
    return y ? y->m_length : 0;
}

float CVor_SteelYuanCaiLib::getYuanCaiPrice(float diameter, unsigned int grade, unsigned int type) const
{
    const CVor_SteelYuanCai* y = find(diameter, grade, type);
    return y ? y->m_price : 0.0f;
}
