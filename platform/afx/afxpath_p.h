#pragma once
// Internal to platform/afx: paths between CString (code page 936) and the names of the system.
#include "CString.h"

#include <QByteArray>
#include <QString>

namespace korvo_afx_detail {
QString toQ(const CString& s);
CString fromQ(const QString& s);
// The bytes to hand to the system calls for a path.
QByteArray nativePath(const CString& path);
}
