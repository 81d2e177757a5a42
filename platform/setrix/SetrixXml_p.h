#pragma once
// Internal to Setrix: reading and writing its small XML files. The files are UTF-8; the texts in
// them are code page 936 CStrings in memory.
#include "CString.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>

namespace setrix_detail {

QString toQ(const CString& s);
CString fromQ(const QString& s);
CString attr(const QXmlStreamReader& r, const char* name);
int intAttr(const QXmlStreamReader& r, const char* name, int fallback, bool* ok = nullptr);
double doubleAttr(const QXmlStreamReader& r, const char* name, double fallback, bool* ok = nullptr);

// The whole file, or false when it is missing, unreadable or larger than `limit` bytes.
bool readWhole(const CString& path, QByteArray& out, qint64 limit = 64 * 1024 * 1024);
// Writes the document through a temporary file renamed over the target; false leaves the target
// untouched.
bool writeXml(const CString& path, const std::function<void(QXmlStreamWriter&)>& body);

}
