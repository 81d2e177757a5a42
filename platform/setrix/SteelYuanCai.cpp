// Raw-material records and libraries.
#include "SteelYuanCai.h"

#include "folders.h"
#include "SetrixXml_p.h"

#include "afxarchive.h"

#include <cmath>

using namespace setrix_detail;

IMPLEMENT_SERIAL(CVor_SteelYuanCaiDataLib, CObject, 1)

CVor_SteelYuanCaiData::CVor_SteelYuanCaiData(float dn, int grade, int type, float price, int length)
    : m_dn(dn), m_grade(grade), m_type(type), m_price(price), m_length(length)
{
}

// The diameter is matched within 0.001 mm because it is a float; grade and type must match
// exactly. Price and length are not part of a specification.
bool CVor_SteelYuanCaiData::isSpec(float dn, int grade, int type) const
{
    return std::fabs(m_dn - dn) < 1e-3f && m_grade == grade && m_type == type;
}

CVor_SteelYuanCaiDataLib::CVor_SteelYuanCaiDataLib(const CVor_SteelYuanCaiDataLib& other) : CObject()
{
    for (const CVor_SteelYuanCaiData* d : other.m_data)
        m_data.push_back(new CVor_SteelYuanCaiData(*d));
}

CVor_SteelYuanCaiDataLib& CVor_SteelYuanCaiDataLib::operator=(const CVor_SteelYuanCaiDataLib& other)
{
    if (this != &other) {
        // The copies are made before the old records are deleted, so a failed allocation leaves
        // the present list as it was.
        std::vector<CVor_SteelYuanCaiData*> copy;
        for (const CVor_SteelYuanCaiData* d : other.m_data)
            copy.push_back(new CVor_SteelYuanCaiData(*d));
        RemoveAll();
        m_data.swap(copy);
    }
    return *this;
}

CVor_SteelYuanCaiDataLib::~CVor_SteelYuanCaiDataLib()
{
    RemoveAll();
}

void CVor_SteelYuanCaiDataLib::RemoveAll()
{
    for (CVor_SteelYuanCaiData* d : m_data)
        delete d;
    m_data.clear();
}

CVor_SteelYuanCaiData* CVor_SteelYuanCaiDataLib::getYuanCai(float dn, int grade, int type) const
{
    // With duplicate specifications the first record in list order wins. The library keeps
    // ownership, so the pointer dies with RemoveAll, an assignment or a successful readFile.
    for (CVor_SteelYuanCaiData* d : m_data)
        if (d->isSpec(dn, grade, type))
            return d;
    return nullptr;
}

void CVor_SteelYuanCaiDataLib::AddData(CVor_SteelYuanCaiData* data)
{
    // Null is dropped here because copying, writeFile and Serialize dereference each entry without
    // a test.
    if (data)
        m_data.push_back(data);
}

void CVor_SteelYuanCaiDataLib::AddData(const CVor_SteelYuanCaiData& data)
{
    m_data.push_back(new CVor_SteelYuanCaiData(data));
}

CVor_SteelYuanCaiData* CVor_SteelYuanCaiDataLib::GetAt(int index) const
{
    if (index < 0 || index >= GetSize())
        return nullptr;
    return m_data[size_t(index)];
}

int CVor_SteelYuanCaiDataLib::readFile(CString path)
{
    QByteArray bytes;
    if (!readWhole(path, bytes))
        return 0;
    QXmlStreamReader r(bytes);
    if (!r.readNextStartElement() || r.name() != QLatin1String("YuanCai"))
        return 0;
    // Records collect in a local library and are swapped in at the end. An early return therefore
    // leaves m_data alone, and after the swap the old records are deleted by the local's
    // destructor.
    CVor_SteelYuanCaiDataLib read;
    while (r.readNextStartElement()) {
        // Unknown elements are passed over with their children, so extra content does not make the
        // file malformed.
        if (r.name() != QLatin1String("Steel")) {
            r.skipCurrentElement();
            continue;
        }
        bool okD = false, okG = false;
        CVor_SteelYuanCaiData d;
        d.m_dn = float(doubleAttr(r, "dn", 0, &okD));
        d.m_grade = intAttr(r, "grade", 0, &okG);
        d.m_type = intAttr(r, "type", 0);
        d.m_price = float(doubleAttr(r, "price", 0));
        d.m_length = intAttr(r, "length", 0);
        // Only dn and grade are required; type, price and length fall back to 0. One bad record
        // rejects the whole file, not just that record.
        if (!okD || !okG || !(d.m_dn > 0))
            return 0;
        read.AddData(d);
        r.skipCurrentElement();
    }
    // readNextStartElement returns false both at the closing tag and on an XML error, so a file
    // cut off halfway is told from a complete one only here.
    if (r.hasError())
        return 0;
    m_data.swap(read.m_data);
    return 1;
}

int CVor_SteelYuanCaiDataLib::writeFile(CString path) const
{
    return writeXml(path, [this](QXmlStreamWriter& w) {
        w.writeStartElement(QStringLiteral("YuanCai"));
        w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
        for (const CVor_SteelYuanCaiData* d : m_data) {
            w.writeEmptyElement(QStringLiteral("Steel"));
            w.writeAttribute(QStringLiteral("grade"), QString::number(d->m_grade));
            // Nine significant digits are enough to bring a float back unchanged.
            w.writeAttribute(QStringLiteral("dn"), QString::number(double(d->m_dn), 'g', 9));
            w.writeAttribute(QStringLiteral("type"), QString::number(d->m_type));
            w.writeAttribute(QStringLiteral("price"), QString::number(double(d->m_price), 'g', 9));
            w.writeAttribute(QStringLiteral("length"), QString::number(d->m_length));
        }
        w.writeEndElement();
    }) ? 1 : 0;
}

void CVor_SteelYuanCaiDataLib::Serialize(CArchive& ar)
{
    const int version = 1;
    if (ar.IsStoring()) {
        ar << version << int(m_data.size());
        for (const CVor_SteelYuanCaiData* d : m_data)
            ar << d->m_dn << d->m_grade << d->m_type << d->m_price << d->m_length;
        return;
    }
    int stored = 0;
    ar >> stored;
    Vor_CheckVersion(stored, version);
    int count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::badSchema);
    // 20 is the stored size of one record, three ints and two floats of four bytes each; it must
    // follow any change to the field list.
    ar.CheckCount(ULONGLONG(count), 20);
    CVor_SteelYuanCaiDataLib read;
    for (int i = 0; i < count; ++i) {
        CVor_SteelYuanCaiData d;
        ar >> d.m_dn >> d.m_grade >> d.m_type >> d.m_price >> d.m_length;
        read.AddData(d);
    }
    // An exception thrown while reading leaves before this swap, so the old records survive a
    // damaged archive.
    m_data.swap(read.m_data);
}

CString Setrix_YuanCaiFile()
{
    return Vor_UserDataPath() + "KUCUN.xml";
}
