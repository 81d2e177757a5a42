#include "codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

bool isAscii(const char* p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    return true;
}

bool isAscii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

void setOk(bool* ok, bool value)
{
    if (ok)
        *ok = value;
}

// A lead byte left at the end with no trail byte.
bool endsInLoneLead(const CString& s)
{
    const char* p = s.GetString();
    const int n = s.GetLength();
    int i = 0;
    int last = 1;
    while (i < n) {
        last = CString::CharLength(p, n, i);
        i += last;
    }
    if (n == 0 || last != 1)
        return false;
    const unsigned char c = static_cast<unsigned char>(p[n - 1]);
    return c >= 0x81 && c <= 0xFE;
}

} // namespace

QString Vor_ToQString(const CString& s, bool* ok)
{
    const char* p = s.GetString();
    const qsizetype n = s.GetLength();
    if (isAscii(p, n)) {
        setOk(ok, true);
        return QString::fromLatin1(p, n);
    }
    // A fresh converter each time: the error flag of a used one cannot be cleared.
    QStringDecoder dec("GBK", QStringConverter::Flag::Stateless);
    if (!dec.isValid()) {
        setOk(ok, false);
        return QString(n, QChar::ReplacementCharacter);
    }
    // The converter drops a lead byte at the very end; keep it visible as a replacement.
    const bool loneLead = endsInLoneLead(s);
    QString out = dec(QByteArrayView(p, loneLead ? n - 1 : n));
    if (loneLead)
        out += QChar::ReplacementCharacter;
    setOk(ok, !dec.hasError() && !loneLead);
    return out;
}

CString Vor_FromQString(const QString& s, bool* ok)
{
    if (isAscii(s)) {
        setOk(ok, true);
        const QByteArray b = s.toLatin1();
        return CString(b.constData(), int(b.size()));
    }
    QStringEncoder enc("GBK", QStringConverter::Flag::Stateless);
    if (!enc.isValid()) {
        setOk(ok, false);
        return CString('?', int(s.size()));
    }
    // As with a lone lead byte: a high surrogate at the very end would vanish; make it a '?'.
    const bool loneHigh = s.back().isHighSurrogate();
    QByteArray b = enc(loneHigh ? QStringView(s).chopped(1) : QStringView(s));
    if (loneHigh)
        b += '?';
    setOk(ok, !enc.hasError() && !loneHigh);
    return CString(b.constData(), int(b.size()));
}

std::string Vor_ToUtf8(const CString& s, bool* ok)
{
    return Vor_ToQString(s, ok).toStdString();
}

CString Vor_FromUtf8(const std::string& utf8, bool* ok)
{
    QStringDecoder dec(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString u = dec(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
    const bool utf8Ok = !dec.hasError();
    bool encOk = true;
    CString out = Vor_FromQString(u, &encOk);
    setOk(ok, utf8Ok && encOk);
    return out;
}
