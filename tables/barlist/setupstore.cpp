// The stored form of a bar list, and its safe open and save.
#include "setuptable.h"

#include "pastedgraphic.h"
#include "archivefile.h"
#include "codec.h"
#include "memstore.h"

#include <QByteArray>
#include <QFileInfo>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kBodyVersion = 8;
constexpr int kLineVersion = 7;
constexpr int kLineVersionGraphic = 8;
// Bytes a line record takes at least: version, kind, null flag, lock flag, rows.
constexpr ULONGLONG kMinLineBytes = 5 * 4;

CVor_SetupFileLimits limits()
{
    return Vor_TableFileLimits();
}

[[noreturn]] void badSchema(CArchive& ar)
{
    AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
}

// Reads a count written as an int and checks it against the bytes left.
int readCount(CArchive& ar, ULONGLONG minElementBytes)
{
    int n = 0;
    ar >> n;
    if (n < 0)
        badSchema(ar);
    ar.CheckCount(ULONGLONG(n), minElementBytes);
    return n;
}

// Reads a list of strings of at most `most` entries; a longer one is damaged.
void readStrings(CArchive& ar, CStringArray& into, int most)
{
    const int n = readCount(ar, 1);
    if (n > most)
        badSchema(ar);
    into.RemoveAll();
    into.SetSize(n);
    for (int i = 0; i < n; ++i)
        ar >> into[i];
}

void writeStrings(CArchive& ar, const CStringArray& list)
{
    ar << int(list.GetSize());
    for (int i = 0; i < list.GetSize(); ++i)
        ar << list[i];
}

std::unique_ptr<CVor_SetupTable> readBytes(const QByteArray& bytes, const CString& name, CString* error)
{
    auto table = std::make_unique<CVor_SetupTable>();
    if (!Vor_LoadArchiveBytes(bytes, name, [&](CArchive& ar) { table->Serialize(ar); }, error))
        return nullptr;
    return table;
}

// A table in its stored form, in memory: the lines it stores as its newest undo snapshot holds
// them are that snapshot's bytes, not a copy.
std::unique_ptr<korvo_store::PieceFile> storeToMemory(CVor_SetupTable& table, const CString& name)
{
    auto out = std::make_unique<korvo_store::PieceFile>();
    try {
        table.m_shareInto = out.get();
        CArchive ar(out.get(), CArchive::store, 4096);
        ar.m_strFileName = name;
        table.Serialize(ar);
        ar.Close();
    } catch (...) {
        out.reset();
    }
    table.m_shareInto = nullptr;
    return out;
}

} // namespace

CVor_SetupFileLimits Vor_SetupFileLimits()
{
    return limits();
}

CVor_SetupFileLimits Vor_SetSetupFileLimits(const CVor_SetupFileLimits& l)
{
    return Vor_SetTableFileLimits(l);
}

// ---- line records ----

void CVor_SetupTableLine::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const bool graphic = hasPastedGraphic();
        ar << int(graphic ? kLineVersionGraphic : kLineVersion);
        ar << int(m_type) << m_null << m_lock << m_rows << m_show << DWORD(m_textColor);
        switch (m_type) {
        case VOR_LINE_UNIT:
            ar << ex().mergeUnitNames << ex().sameBarsInUnits << ex().unitLabelStyle << ex().m_unitStart
               << ex().m_unitEnd;
            break;
        case VOR_LINE_STEEL:
            steel().Serialize(ar);
            ar << m_remarkMerge;
            break;
        case VOR_LINE_TEXT:
            writeStrings(ar, ex().m_texts);
            break;
        case VOR_LINE_ELEMENT:
            ar << ex().m_element << ex().m_eleNum << ex().m_eleRemark;
            break;
        case VOR_LINE_IMAGE:
            if (graphic)
                ex().m_graphic->Store(ar);
            else
                getImage()->Serialize(ar);
            break;
        default:
            break;
        }
        return;
    }

    clearPastedGraphic();
    int version = 0;
    ar >> version;
    if (version < 1 || version > kLineVersionGraphic)
        throw int(VOR_ERR_VERSION);
    int kind = 0;
    ar >> kind;
    if (version == kLineVersionGraphic && kind != VOR_LINE_IMAGE)
        badSchema(ar);
    m_type = unsigned(kind);
    ar >> m_null >> m_lock >> m_rows;
    if (version >= 3)
        ar >> m_show;
    if (version >= 6) {
        DWORD colour = 0;
        ar >> colour;
        m_textColor = colour;
    }
    switch (kind) {
    case VOR_LINE_UNIT:
        ar >> ex().mergeUnitNames >> ex().sameBarsInUnits >> ex().unitLabelStyle >> ex().m_unitStart >>
            ex().m_unitEnd;
        break;
    case VOR_LINE_STEEL:
        steel().Serialize(ar);
        if (version >= 7)
            ar >> m_remarkMerge;
        break;
    case VOR_LINE_TEXT:
        // A text line holds a cell per column of the list, and the list has its eleven columns
        // (an undo step gives back what the line held).
        readStrings(ar, ex().m_texts, ar.IsExactCopy() ? INT_MAX : VOR_SETUP_COLUMNS);
        break;
    case VOR_LINE_ELEMENT:
        if (version >= 2)
            ar >> ex().m_element >> ex().m_eleNum;
        if (version >= 4)
            ar >> ex().m_eleRemark;
        break;
    case VOR_LINE_IMAGE:
        if (version == kLineVersionGraphic)
            ex().m_graphic = CVor_PastedGraphicReference::Load(ar);
        else if (version >= 5)
            getImage()->Serialize(ar);
        break;
    default:
        break;
    }
}

// ---- the table ----

void CVor_SetupTable::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const int modified = m_modified;
        try {
            CVor_TableBase::Serialize(ar);
        } catch (...) {
            m_modified = modified;
            throw;
        }
        m_modified = modified;
        storeBody(ar);
        return;
    }
    CVor_TableBase::Serialize(ar);
    // The bar list's pages, drawing and exports are made for its eleven columns.
    if (m_columnNum != VOR_SETUP_COLUMNS)
        badSchema(ar);
    loadBody(ar);
}

void CVor_SetupTable::storeBody(CArchive& ar)
{
    ar << int(kBodyVersion);
    ar << m_defaultEleNum;
    writeStrings(ar, m_unitNames);
    writeStrings(ar, m_unitLocs);
    if (m_storedLines.write) {
        ar << m_storedLines.count;
        m_storedLines.write(ar);
    } else {
        size_t count = m_lines.size();
        while (count > 0 && m_lines[count - 1]->isNull())
            --count;
        ar << DWORD(count);
        if (m_shareInto)
            storeSharedLines(ar, count);
        else
            for (size_t i = 0; i < count; ++i)
                m_lines[i]->Serialize(ar);
    }
    ar << m_scale;
    m_rules.Serialize(ar);
    for (const CString& s : m_jinhuoHead)
        ar << s;
    m_priceLib.Serialize(ar);
    ar << DWORD(m_liaopaiType) << DWORD(m_liaopaiDirect);
    ar << int(m_exVars.size());
    for (CVor_Variable* v : m_exVars)
        v->Serialize(ar);
}

void CVor_SetupTable::storeSharedLines(CArchive& ar, size_t count)
{
    // Each line is stored on its own and compared with its record in the newest undo snapshot
    // (the state the table was last recorded in); an equal one is taken from there.
    PackedRecords snapshot(m_undo.head());
    korvo_store::SizedMemFile one(1 << 12);
    CArchive oneAr(&one, CArchive::store, 4096);
    for (size_t i = 0; i < count; ++i) {
        one.clear();
        m_lines[i]->Serialize(oneAr);
        oneAr.Flush();
        const BYTE* record = nullptr;
        size_t size = 0;
        if (snapshot.next(record, size) && record && size == one.size() &&
            std::memcmp(record, one.data(), size) == 0) {
            ar.Flush();
            m_shareInto->share(record, UINT(size));
        } else {
            ar.Write(one.data(), UINT(one.size()));
        }
    }
    oneAr.Close();
}

void CVor_SetupTable::loadBody(CArchive& ar)
{
    int version = 0;
    ar >> version;
    if (version < 2 || version > kBodyVersion)
        throw int(VOR_ERR_VERSION);
    ar >> m_defaultEleNum;
    // Unit names and the locations between them: no more than a list may hold lines.
    readStrings(ar, m_unitNames, int(limits().maxLines));
    readStrings(ar, m_unitLocs, int(limits().maxLines) + 1);
    DWORD count = 0;
    ar >> count;
    if (count > limits().maxLines)
        badSchema(ar);
    ar.CheckCount(count, kMinLineBytes);
    clearnAllLineOnly();
    if (m_lineSink) {
        m_sinkBytesLeft = ar.GetBytesLeft();
        CVor_SetupTableLine line;
        for (DWORD i = 0; i < count; ++i) {
            line.Serialize(ar);
            m_lineSink(line);
        }
    } else {
        m_lines.reserve(count);
        for (DWORD i = 0; i < count; ++i) {
            auto* line = new CVor_SetupTableLine;
            m_lines.push_back(line);
            line->Serialize(ar);
        }
    }
    linesChanged(0);
    if (version >= 3) {
        double zoom = 1.0;
        ar >> zoom;
        setScale(zoom);
    }
    if (version >= 4)
        m_rules.Serialize(ar);
    if (version >= 5)
        for (CString& s : m_jinhuoHead)
            ar >> s;
    if (version >= 6)
        m_priceLib.Serialize(ar);
    if (version >= 7) {
        DWORD type = 0, direct = 0;
        ar >> type >> direct;
        m_liaopaiType = type;
        m_liaopaiDirect = direct;
    }
    if (version >= 8) {
        const int k = readCount(ar, 4);
        for (CVor_Variable* v : m_exVars)
            delete v;
        m_exVars.clear();
        for (int i = 0; i < k; ++i) {
            auto* v = new CVor_Variable;
            m_exVars.push_back(v);
            v->Serialize(ar);
        }
    }
    initTableCover();
    // A list just read is held, not measured: its bars keep no remembered lengths until asked.
    settleValues(true);
    m_undo.clear();
    if (m_snapshotOnLoad)
        AddUndo();
}

void CVor_SetupTable::adoptStored(CVor_SetupTable& o)
{
    // The template part.
    m_paper = o.m_paper;
    m_orientation = o.m_orientation;
    m_customW = o.m_customW;
    m_customH = o.m_customH;
    m_rowHigh = o.m_rowHigh;
    m_marginTop = o.m_marginTop;
    m_marginBottom = o.m_marginBottom;
    m_marginLeft = o.m_marginLeft;
    m_marginRight = o.m_marginRight;
    m_gutter = o.m_gutter;
    m_gutterPos = o.m_gutterPos;
    m_titleRowHigh = o.m_titleRowHigh;
    m_titleColorBk = o.m_titleColorBk;
    m_rowNum = o.m_rowNum;
    m_fixedRows = o.m_fixedRows;
    m_titleTxtHigh = o.m_titleTxtHigh;
    m_dayangVarHigh = o.m_dayangVarHigh;
    m_spare = o.m_spare;
    m_outerBorder = o.m_outerBorder;
    m_language = o.m_language;
    m_stretchCol = o.m_stretchCol;
    m_pageSummary = o.m_pageSummary;
    m_pageSummaryRows = o.m_pageSummaryRows;
    m_sumWeight = o.m_sumWeight;
    m_sumLength = o.m_sumLength;
    m_sumConnect = o.m_sumConnect;
    m_columnNum = o.m_columnNum;
    m_captions.Copy(o.m_captions);
    m_widths.Copy(o.m_widths);
    m_units.Copy(o.m_units);
    for (int i = 0; i < VOR_FIELD_COUNT; ++i) {
        m_txtHigh[i] = o.m_txtHigh[i];
        field(i)->set(o.field(i));
    }
    m_showTitle = o.m_showTitle;
    m_hasCover = o.m_hasCover;
    m_cover.clearVar();
    m_cover.copy(&o.m_cover);

    // The body.
    m_defaultEleNum = o.m_defaultEleNum;
    m_unitNames.Copy(o.m_unitNames);
    m_unitLocs.Copy(o.m_unitLocs);
    m_pageLines.clear();
    clearSelect();
    m_lines.swap(o.m_lines);
    linesChanged(0);
    o.linesChanged(0);
    m_scale = o.m_scale;
    const unsigned grades = m_rules.m_sortGrade, kinds = m_rules.m_state; // not stored, so not taken
    m_rules = o.m_rules;
    m_rules.m_sortGrade = grades;
    m_rules.m_state = kinds;
    for (int i = 0; i < 8; ++i)
        m_jinhuoHead[i] = o.m_jinhuoHead[i];
    m_priceLib = o.m_priceLib;
    m_liaopaiType = o.m_liaopaiType;
    m_liaopaiDirect = o.m_liaopaiDirect;
    m_exVars.swap(o.m_exVars);
}

// ---- open and save ----

std::unique_ptr<CVor_SetupTable> Vor_ReadSetupTable(const void* data, size_t size, CString* error)
{
    if ((!data && size > 0) || size > limits().maxBytes) {
        if (error)
            *error = "文件过大或无法读取。";
        return nullptr;
    }
    return readBytes(QByteArray::fromRawData(static_cast<const char*>(data), qsizetype(size)), CString(), error);
}

int CVor_SetupTable::OpenFile(const CString& path)
{
    if (path.IsEmpty())
        return 0;
    const QFileInfo info(Vor_ToQString(path));
    if (!info.isFile() || (unsigned long long)info.size() > limits().maxBytes)
        return 0;
    CVor_SetupTable scratch;
    scratch.m_snapshotOnLoad = false;
    const bool read = Vor_LoadFresh(
        path, scratch, [](CVor_SetupTable& t, CArchive& ar) { t.Serialize(ar); },
        [this](CVor_SetupTable& t) {
            t.repairTableTexts();
            adoptStored(t);
        });
    if (!read)
        return 0;
    m_undo.clear();
    m_expectedPackedSize = size_t(info.size());
    AddUndo();
    m_expectedPackedSize = 0;
    markSaved();
    if (m_curPage > 0)
        setPageTo(m_curPage, 1);
    return 1;
}

int CVor_SetupTable::SaveFile(const CString& path)
{
    if (path.IsEmpty())
        return 0;
    // What is stored is what the pages show, so a list built without the edit commits (an import,
    // a conversion) reads back with the same bytes it was saved with.
    settleValues(true);
    // Written to memory, read back, repaired and written again: what reaches the disk is a table
    // that was read successfully, within the limits every open applies. The memory copy takes the
    // lines that store as the newest undo snapshot holds them from the snapshot. The read-back
    // stores each line again as soon as it is read and repaired, and compares it with the bytes it
    // was read from; only from the first line that came out different on are the lines kept apart,
    // so an unchanged list is held once.
    std::unique_ptr<korvo_store::PieceFile> first = storeToMemory(*this, path);
    if (!first)
        return 0;
    const ULONGLONG firstSize = first->GetLength();
    auto scratch = std::make_unique<CVor_SetupTable>();
    scratch->m_snapshotOnLoad = false;
    std::unique_ptr<korvo_store::SizedMemFile> apart; // the lines from the first different one on
    ULONGLONG linesBegin = 0, linesEnd = 0;
    DWORD lineCount = 0;
    try {
        korvo_store::SizedMemFile one(1 << 12);
        CArchive oneAr(&one, CArchive::store, 4096);
        const CArchive* readAr = nullptr;
        scratch->m_lineSink = [&](CVor_SetupTableLine& line) {
            scratch->repairLineText(line);
            one.clear();
            line.Serialize(oneAr);
            oneAr.Flush();
            if (!apart) {
                // Where the line ended in the first copy, and so where its bytes began if equal.
                const ULONGLONG end = firstSize - readAr->GetBytesLeft();
                if (lineCount == 0)
                    linesBegin = linesEnd = firstSize - scratch->m_sinkBytesLeft;
                const bool same = one.size() <= end && end - one.size() == linesEnd &&
                                  first->equalAt(linesEnd, one.data(), one.size());
                if (same) {
                    linesEnd = end;
                } else {
                    apart = std::make_unique<korvo_store::SizedMemFile>(size_t(firstSize - linesBegin) + 4096);
                    first->copyRange(linesBegin, linesEnd,
                                     [&](const BYTE* p, size_t n) { apart->Write(p, UINT(n)); });
                }
            }
            if (apart)
                apart->Write(one.data(), UINT(one.size()));
            ++lineCount;
        };
        first->SeekToBegin();
        if (!Vor_LoadArchiveFile(*first, path, [&](CArchive& ar) {
                readAr = &ar;
                scratch->Serialize(ar);
            }))
            return 0;
        oneAr.Close();
    } catch (...) {
        return 0;
    }
    scratch->m_lineSink = nullptr;
    scratch->repairTableTexts();
    if (apart) {
        first.reset();
        scratch->m_storedLines = {[&](CArchive& ar) { ar.Write(apart->data(), UINT(apart->size())); }, lineCount};
    } else {
        scratch->m_storedLines = {[&](CArchive& ar) {
                                      first->copyRange(linesBegin, linesEnd,
                                                       [&](const BYTE* p, size_t n) { ar.Write(p, UINT(n)); });
                                  },
                                  lineCount};
    }
    const unsigned long long maxBytes = limits().maxBytes;
    if (!Vor_StoreArchive(
            path,
            [&](CArchive& ar) {
                scratch->Serialize(ar);
                ar.Flush();
                if (ar.GetFile()->GetLength() > maxBytes)
                    AfxThrowArchiveException(CArchiveException::genericException, path);
            },
            nullptr, VOR_ARCHIVE_KEEP_READONLY))
        return 0;
    markSaved();
    return 1;
}
