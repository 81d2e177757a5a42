/*
 * Escapes text for the XML files byte by byte, which works because the escaped characters are
 * ASCII and UTF-8 multi-byte sequences contain no ASCII bytes.
 */
#include "kurvelxml.h"

#include "codec.h"

const char* const KURVEL_XML_DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

QByteArray Kurvel_XmlEscape(const CString& text)
{
    const std::string utf8 = Vor_ToUtf8(text);
    QByteArray out;
    out.reserve(int(utf8.size()));
    for (char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}
