/*
 * Turns client JSON and text into checked values and reports rejected input through
 * throwBridgeError, so a caller gets either a usable value or a BridgeError. Text goes in through
 * utf8ToAnsi, which proves its conversion by reversing it, and comes out through ansiToUtf8. The
 * functions keep no state between calls and need no particular order.
 */
#include "bridgetext.h"

#include "armix.h"
#include "codec.h"

#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <cstring>

void throwBridgeError(const char* code, const char* message)
{
    throw BridgeError(code, message);
}

std::string requireString(const nlohmann::json& object, const char* name)
{
    if (object.is_object()) {
        const auto it = object.find(name);
        // is_string is tested first because get_ref throws nlohmann's own type error on a value of
        // another type.
        if (it != object.end() && it->is_string() && !it->get_ref<const std::string&>().empty())
            return it->get<std::string>();
    }
    throwBridgeError("INVALID_ARGUMENT", name);
}

CString utf8ToAnsi(const std::string& text)
{
    // Empty text leaves here, so an empty result further down can be taken as a failed encoding.
    if (text.empty())
        return CString();
    // A leading byte-order mark is a character like any other, not dropped.
    QStringDecoder dec(QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString wide = dec(QByteArrayView(text.data(), qsizetype(text.size())));
    // Zero is a valid UTF-8 byte that the decoder accepts, so it needs a search of its own.
    if (dec.hasError() || std::memchr(text.data(), 0, text.size()))
        throwBridgeError("INVALID_UTF8", "Input must be UTF-8 without NUL.");
    bool ok = false;
    const CString narrow = Vor_FromQString(wide, &ok);
    if (narrow.IsEmpty())
        throwBridgeError("UNSUPPORTED_CHARACTER", "Cannot encode input for the MFC runtime.");
    // Exact only: what comes back must be what went in (no substitute, no best fit).
    bool back = false;
    if (!ok || Vor_ToQString(narrow, &back) != wide || !back)
        throwBridgeError("UNSUPPORTED_CHARACTER", "This MFC edition cannot store one or more supplied characters.");
    return narrow;
}

std::string ansiToUtf8(const CString& text)
{
    const char* p = text.GetString();
    const size_t n = strnlen(p, size_t(text.GetLength()));
    return Vor_ToUtf8(CString(p, int(n)));
}

double parseFiniteNumber(const std::string& text, double minimum, double maximum, bool integral)
{
    if (text.empty())
        throwBridgeError("INVALID_NUMBER", "Use a finite decimal number, without units or formulas.");
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v'))
        ++p;
    double value = 0;
    // from_chars stops at the first character it cannot use: "12.5mm" stops at the m, so r.ptr is
    // not end and the text is refused, as is "12 " with its trailing space. "1e3" passes as 1000.
    const auto r = std::from_chars(p, end, value, std::chars_format::general);
    if (p == end || r.ec != std::errc() || r.ptr != end || !std::isfinite(value) || value < minimum ||
        value > maximum || (integral && value != std::floor(value)))
        throwBridgeError("INVALID_NUMBER", "Number is out of range or is not a supported literal.");
    return value;
}

bool isOrdinaryBar(const CVor_Armix* bar)
{
    return bar && bar->isMultiVal() == 0 && bar->isSteelGroup() == 0 && bar->m_kind != 2 && bar->getSteelType() != 2;
}
