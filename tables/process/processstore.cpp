// The stored form of the detailed processing list (".jgd" body after the template part).
#include "processtable.h"

#include "archivefile.h"

namespace {

constexpr DWORD kBodyVersion = 4;
// A line record takes at least its version, kind, rows and lock.
constexpr ULONGLONG kMinLineBytes = 16;

} // namespace

void CVor_ProcessTable::Serialize(CArchive& ar)
{
    CVor_TableBase::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kBodyVersion << DWORD(m_liaopaiDirect) << DWORD(m_sortOrder) << m_reserved << DWORD(m_state);
        int n = getLineCount();
        while (n > 0 && m_lines[size_t(n - 1)]->isNull())
            --n;
        ar << n;
        for (int i = 0; i < n; ++i)
            m_lines[size_t(i)]->Serialize(ar);
        ar << m_scale;
        // The saved state is where undo starts again: one snapshot of it, so the first edit after
        // a save can be undone.
        m_undo.clear();
        m_undo.add(*this);
        return;
    }
    DWORD version = 0;
    ar >> version;
    if (version < 1 || version > kBodyVersion)
        throw int(VOR_ERR_VERSION);
    if (version >= 2) {
        DWORD direct = 0;
        ar >> direct;
        m_liaopaiDirect = direct;
    }
    if (version >= 4) {
        DWORD order = 0, state = 0;
        int reserved = 0;
        ar >> order >> reserved >> state;
        m_sortOrder = order;
        m_reserved = reserved;
        m_state = state;
    }
    clearnAllLineOnly();
    int n = 0;
    ar >> n;
    if (n < 0 || unsigned(n) > Vor_TableFileLimits().maxLines)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    ar.CheckCount(ULONGLONG(n), kMinLineBytes);
    for (int i = 0; i < n; ++i) {
        auto* line = new CVor_ProcessTableEditLine;
        addLine(line);
        line->Serialize(ar);
    }
    linesChanged(0);
    if (version >= 3) {
        double scale = 1.0;
        ar >> scale;
        if (!setScale(scale))
            AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    }
    m_undo.clear();
    AddUndo();
}

int Vor_ReadProcessTableBytes(const QByteArray& bytes, CVor_ProcessTable* into)
{
    if ((unsigned long long)bytes.size() > Vor_TableFileLimits().maxBytes)
        return 0;
    CVor_ProcessTable fresh;
    int code = 0;
    try {
        if (!Vor_LoadArchiveBytes(bytes, CString("jgd"), [&](CArchive& ar) { fresh.Serialize(ar); }, nullptr,
                                  VOR_ARCHIVE_PASS_VERSION))
            return 0;
        code = 1;
    } catch (int e) {
        return e == VOR_ERR_VERSION ? VOR_ERR_VERSION : 0;
    }
    if (into && code == 1) {
        if (!Vor_LoadArchiveBytes(bytes, CString("jgd"), [&](CArchive& ar) { into->Serialize(ar); }))
            return 0;
    }
    return code;
}
