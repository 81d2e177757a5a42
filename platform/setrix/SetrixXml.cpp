// XML helpers of Setrix.
#include "SetrixXml_p.h"

#include "codec.h"
#include "safesave.h"

#include <QFile>

#include <cmath>

namespace setrix_detail {

QString toQ(const CString& s)
{
    return Vor_ToQString(s);
}

CString fromQ(const QString& s)
{
    return Vor_FromQString(s);
}

CString attr(const QXmlStreamReader& r, const char* name)
{
    return fromQ(r.attributes().value(QLatin1String(name)).toString());
}

// A missing attribute reads as empty text, which toInt refuses, so missing and malformed values
// both give the fallback; pass ok to tell the fallback from a real value.
int intAttr(const QXmlStreamReader& r, const char* name, int fallback, bool* ok)
{
    bool good = false;
    const int v = r.attributes().value(QLatin1String(name)).toInt(&good);
    if (ok)
        *ok = good;
    return good ? v : fallback;
}

double doubleAttr(const QXmlStreamReader& r, const char* name, double fallback, bool* ok)
{
    bool good = false;
    const double v = r.attributes().value(QLatin1String(name)).toDouble(&good);
    // Qt also parses "inf" and "nan" as doubles; they count as malformed here.
    good = good && std::isfinite(v);
    if (ok)
        *ok = good;
    return good ? v : fallback;
}

bool readWhole(const CString& path, QByteArray& out, qint64 limit)
{
    if (path.IsEmpty())
        return false;
    QFile f(toQ(path));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The size is checked before reading, so an oversized file never gets loaded; exactly limit
    // bytes still pass.
    if (f.size() > limit)
        return false;
    out = f.readAll();
    // On a read error out may hold part of the file, so callers must drop it on false.
    return f.error() == QFileDevice::NoError;
}

bool writeXml(const CString& path, const std::function<void(QXmlStreamWriter&)>& body)
{
    if (path.IsEmpty())
        return false;
    // The document is built in memory first, so a writer error returns before the target is
    // touched.
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    body(w);
    w.writeEndDocument();
    if (w.hasError())
        return false;
    return Vor_SafeSave(path, [&](CFile& f) { f.Write(bytes.constData(), UINT(bytes.size())); });
}

}
