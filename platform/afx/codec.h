#pragma once
// Conversion between code page 936 bytes (CString) and Unicode (QString, UTF-8), through the
// "GBK" codec, as Windows converts code page 936: the user-defined areas AAA1-AFFE, F8A1-FEFE
// and A140-A7A0 map to the private-use area from U+E000 and back, 0x80 is the euro sign.
//
// Nothing is dropped silently: a byte sequence that is no character becomes U+FFFD, a character
// that code page 936 cannot hold becomes '?', and in both cases *ok is set to false.
#include "CString.h"

#include <QString>

#include <string>

QString Vor_ToQString(const CString& s, bool* ok = nullptr);
CString Vor_FromQString(const QString& s, bool* ok = nullptr);
std::string Vor_ToUtf8(const CString& s, bool* ok = nullptr);
// Invalid UTF-8 also clears *ok.
CString Vor_FromUtf8(const std::string& utf8, bool* ok = nullptr);
