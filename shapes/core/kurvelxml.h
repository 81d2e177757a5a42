#pragma once
// The XML files of the shape library: the common-shape list files and the user-id files. Read with
// QXmlStreamReader; written by hand in one form: the declaration line
// <?xml version="1.0" encoding="UTF-8"?> and CR LF, no byte-order mark, one element per line,
// texts in UTF-8 with & < > " escaped. In memory the texts are code page 936.
#include "CString.h"

#include <QByteArray>

// The text escaped for an element or an attribute value, in UTF-8.
QByteArray Kurvel_XmlEscape(const CString& text);
// The declaration line every file starts with.
extern const char* const KURVEL_XML_DECLARATION; // <?xml version="1.0" encoding="UTF-8"?>\r\n
