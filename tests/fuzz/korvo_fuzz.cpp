// libFuzzer target over every stored form and text format a user can be handed: what a reader
// accepts is then used as the program uses it (lengths computed, pages and sketches drawn, the
// object stored again), so a value that makes a later step undefined is found too.
//
// KORVO_FUZZ_FORM names the form the whole input goes to; "any" (the default) lets the first byte
// choose. Built by cmake/fuzz and run by tests/fuzz/run_fuzz.sh.
#include "Setrix.h"
#include "SteelYuanCai.h"
#include "ProjectInfo.h"
#include "afxarchive.h"
#include "backends.h"
#include "cover.h"
#include "folders.h"
#include "modellib.h"
#include "modelrecord.h"
#include "optimize.h"
#include "processsteel.h"
#include "process/processtable.h"
#include "quantity/sltable.h"
#include "setuptable.h"
#include "sortrules.h"
#include "prompts.h"
#include "steel.h"
#include "tablebase.h"
#include "worksheet.h"
#include "jinhuotable.h"
#include "sorttabrix.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int korvoFuzzFormula(const uint8_t* data, size_t size);
void korvoFuzzBridgeRequest(const uint8_t* data, size_t size);
QByteArray korvoBridgeSeed(int n);
void korvoFuzzShapeDefinition(const uint8_t* data, size_t size);
QByteArray korvoShapeDefinitionSeed(int n);

namespace {

class Silent : public CVor_PromptHandler
{
public:
    int MessageBox(const CString&, const CString&, UINT) override { return IDOK; }
    int Question(const CString&, const CString&, CString&) override { return IDCANCEL; }
    CString FileDialog(bool, const CString&, const CString&, const CString&, const CString&) override
    {
        return CString();
    }
};

CString g_dir;

// The input as a file, for the readers that take a path.
CString asFile(const std::string& bytes, const char* name)
{
    const CString path = g_dir + name;
    FILE* f = std::fopen(path.GetString(), "wb");
    if (!f)
        std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        std::abort();
    std::fclose(f);
    return path;
}

template <class F>
void storeWith(F&& write)
{
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    write(ar);
    ar.Close();
    std::free(out.Detach());
}

// Reads the object from the bytes; true when it was read without an error.
template <class T>
bool loadFrom(T& obj, std::string& bytes)
{
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), UINT(bytes.size()));
    try {
        CArchive ar(&file, CArchive::load);
        obj.Serialize(ar);
        return true;
    } catch (int) {
    } catch (const CException&) {
    }
    return false;
}

void drawBar(CVor_Armix& bar)
{
    CRecordDC dc(96, 800, 600);
    CRect rect(0, 0, 400, 300);
    bar.Draw(&dc, RGB(0, 0, 0), RGB(0, 0, 255), RGB(255, 0, 0), 200, 150, 0, &rect, 1, 1.0);
}

void useBar(CVor_Armix& bar)
{
    bar.getLength(0, 1.0);
    bar.getLength(1, 10.0);
    drawBar(bar);
}

void fuzzBar(std::string& bytes)
{
    CVor_Steel bar;
    if (loadFrom(bar, bytes)) {
        useBar(bar);
        storeWith([&](CArchive& ar) { bar.Serialize(ar); });
    }
}

void fuzzProcess(std::string& bytes)
{
    CVor_ProcessSteel bar;
    if (!loadFrom(bar, bytes))
        return;
    CVor_ProcessSteel other(bar);
    bar.join(other);
    bar.join(other);
    bar.merge();
    useBar(bar);
    storeWith([&](CArchive& ar) { bar.Serialize(ar); });
}

void drawRecord(CVor_ModelRecord& record)
{
    CRecordDC dc(96, 800, 600);
    CRect rect(0, 0, 400, 300);
    record.Draw(&dc, RGB(0, 0, 0), RGB(0, 0, 255), RGB(255, 0, 0), 200, 150, 0, &rect, 1, 1, 1.0);
    record.Draw(&dc, RGB(0, 0, 0), RGB(0, 0, 255), RGB(255, 0, 0), 200, 150, 3, &rect, 0, 1, 2.0);
}

void fuzzShapeFile(const std::string& bytes)
{
    CVor_ModelRecord record;
    if (record.readFile(asFile(bytes, "shape.stl"))) {
        drawRecord(record);
        storeWith([&](CArchive& ar) { record.Serialize(ar); });
    }
}

void fuzzLibrary(const std::string& bytes, int part)
{
    const CString path = asFile(bytes, "lib.vlb");
    CVor_ModelRecordMainLib lib;
    if (!lib.loadLib(path, part))
        return;
    lib.appendLib(path, part);
    int drawn = 0;
    CVor_ModelRecordSubLibArray& subs = *lib.partArray(part);
    for (int i = 0; i < subs.GetSize() && drawn < 4; ++i) {
        for (int j = 0; j < subs[i]->m_records.GetSize() && drawn < 4; ++j, ++drawn)
            drawRecord(*subs[i]->m_records[j]);
    }
    storeWith([&](CArchive& ar) { lib.Serialize(ar, part); });
}

// A table of text lines with a row count each, as the table kinds store their lines after the
// template part.
class FuzzLine : public CVor_TableBaseLine
{
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_label << m_rows << m_lock;
        else
            ar >> m_label >> m_rows >> m_lock;
    }
    CString m_label;
};

class FuzzTable : public CVor_TableBase
{
public:
    void Serialize(CArchive& ar) override
    {
        CVor_TableBase::Serialize(ar);
        if (ar.IsStoring()) {
            ar << int(getLines().size());
            for (CVor_TableBaseLine* l : getLines())
                l->Serialize(ar);
        } else {
            int n = 0;
            ar >> n;
            ar.CheckCount(ULONGLONG(n < 0 ? 0 : n), 9);
            clearnAllLine();
            for (int i = 0; i < n; ++i) {
                auto* l = new FuzzLine;
                addLine(l);
                l->Serialize(ar);
            }
        }
    }
    void drawPages()
    {
        CRecordDC dc(96, 800, 600);
        CRect client(0, 0, 800, 600);
        m_curPage = 0;
        Draw(&dc, client);
        firstPage();
        Draw(&dc, client);
        dc.SetPrinting(TRUE);
        nextPage();
        Draw(&dc, client);
        CRecordDC printer(300, 2480, 3508);
        printer.SetPrinting(TRUE);
        endPage();
        Draw(&printer, client);
    }
};

void fuzzTable(const std::string& bytes)
{
    FuzzTable table;
    try {
        table.OpenFile(asFile(bytes, "table.pld"));
    } catch (int) { // an unknown version, as the reader promises
    }
    table.drawPages();
    storeWith([&](CArchive& ar) { table.Serialize(ar); });
}

void fuzzTemplate(const std::string& bytes)
{
    FuzzTable table;
    try {
        table.loadTemplateFromFile(asFile(bytes, "form.tpl"));
    } catch (int) { // an unknown version, as the reader promises
    }
    table.addLine(new FuzzLine);
    table.drawPages();
}

void fuzzCover(const std::string& bytes)
{
    FuzzTable table;
    try {
        if (table.loadTableCoverfromFile(asFile(bytes, "form.cov")))
            table.drawPages();
    } catch (int) { // an unknown version, as the reader promises
    }
}

void fuzzSettings(const std::string& bytes)
{
    QFile f(Setrix_SettingsFile());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(bytes.data(), qint64(bytes.size()));
    f.close();
    Setrix_Reload();
    Setrix_Settings();
    // Lengths of bent bars with hooks under these settings, for both kinds and every grade family.
    for (int kind = 0; kind < 2; ++kind)
        for (int grade : {1, 2, 3, 4, 51}) {
            CVor_Steel bar;
            bar.m_grade = grade;
            bar.m_kind = kind;
            bar.m_hookLeft.m_hook = 1;
            bar.m_hookRight.m_hook = 1;
            bar.m_hookRight.m_ang = VOR_HOOK_135;
            bar.getLength(0, 1.0);
        }
    Info_GetSteelDataEnd(12345, 0, 1);
    Info_GetSteelDataEnd(12345, 1, 0);
    Info_getSteelWeight(25, 0);
    Setrix_Reload();
}

void fuzzProject(const std::string& bytes)
{
    const CString path = asFile(bytes, "project.xml");
    CVor_ProjectInfo project;
    project.readFile(path);
    CVor_BuildingInfo building;
    building.readFile(path);
}

void fuzzRawMaterial(const std::string& bytes)
{
    const CString path = asFile(bytes, "KUCUN.xml");
    CVor_SteelYuanCaiDataLib lib;
    lib.readFile(path);
    CVor_SteelYuanCaiLib stock;
    stock.readFile(path);
    stock.getYuanCaiLength(25, 3, 0);
    stock.getYuanCaiPrice(25, 3, 0);
}

// A quantity list: read, both summaries built over it (they rewrite the bars' splices and grow the
// list's raw-material records), pages drawn, stored again.
void fuzzQuantity(const std::string& bytes)
{
    // The document's open path (file size and line limits, a fresh table first) must agree with
    // the reader over bytes.
    CVor_SLTable opened{CVor_UndoSnapshot{}};
    int openedOk = 0;
    try {
        openedOk = opened.OpenFile(asFile(bytes, "list.ylb"));
    } catch (int) {
    }
    CVor_SLTable table{CVor_UndoSnapshot{}};
    const int read = Vor_ReadSLTableBytes(QByteArray(bytes.data(), int(bytes.size())), &table);
    if ((read == 1) != (openedOk == 1))
        std::abort();
    if (read != 1)
        return;
    std::unique_ptr<CVor_SLSumaryTable> sum(table.SummarySTeel(nullptr));
    std::unique_ptr<CVor_SLSumaryJTtable> joints(table.SummaryJT(nullptr));
    CRecordDC dc(96, 800, 600);
    CRect client(0, 0, 800, 600);
    sum->firstPage();
    sum->Draw(&dc, client);
    joints->firstPage();
    joints->Draw(&dc, client);
    CVor_RecordSheet sheet;
    sum->fillExcel(&sheet);
    storeWith([&](CArchive& ar) { table.Serialize(ar); });
}

// A detailed processing list read from the bytes is used as the program uses it: renumbered and
// checked, its sheet built, both drawn on screen and printed, filled into a worksheet, split into
// pages, edited with undo and stored again.
void drawProcessPages(CVor_ProcessListTable& t)
{
    CRecordDC dc(96, 800, 600);
    CRect client(0, 0, 800, 600);
    t.setPageTo(1, 1);
    t.Draw(&dc, client);
    t.endPage();
    t.Draw(&dc, client);
    CRecordDC printer(300, 2480, 3508);
    printer.SetPrinting(TRUE);
    t.firstPage();
    t.Draw(&printer, client);
    for (int p = 1; p <= 3; ++p)
        t.getlineOfPage(p);
    CVor_RecordSheet sheet;
    try {
        t.fillExcel(&sheet);
    } catch (const CVor_ExcelException&) { // a text longer than a cell holds
    }
}

void fuzzProcessList(const std::string& bytes)
{
    // The document's open path (file size and line limits, a fresh table first) must agree with
    // the reader over bytes.
    CVor_ProcessTable opened;
    int openedOk = 0;
    try {
        openedOk = opened.OpenFile(asFile(bytes, "list.jgd"));
    } catch (int) {
    }
    CVor_ProcessTable table;
    const int read = Vor_ReadProcessTableBytes(QByteArray(bytes.data(), int(bytes.size())), &table);
    if ((read == 1) != (openedOk == 1))
        std::abort();
    if (read != 1)
        return;
    table.regenData();
    CString html;
    table.CheckData(html);
    CVor_ProcessListTable* sheet = table.toListSheet(nullptr);
    drawProcessPages(*sheet);
    delete sheet;
    drawProcessPages(table);
    table.AddSelect(1, 1);
    table.CopyRow();
    table.InsertClip();
    table.DownRow();
    table.Undo();
    table.Redo();
    storeWith([&](CArchive& ar) { table.Serialize(ar); });
}

// Sort rules, as "sortrule.rul" and as the record inside a list: whatever they hold, the bar list's
// totals, summaries, purchase list and sorted list and the quantity list's summaries computed under
// them stay defined, and the record stores again.
void fuzzRules(std::string& bytes)
{
    CVor_SortRules fromFile;
    fromFile.readFromFile(asFile(bytes, "sortrule.rul"));
    CVor_SortRules rules;
    if (!loadFrom(rules, bytes))
        return;
    CVor_SetupTable list;
    list.clearnAllLineOnly();
    const float diameters[] = {8.0f, 12.0f, 25.0f};
    for (int i = 0; i < 3; ++i) {
        CVor_Steel bar;
        bar.setSteel(1 + i, diameters[i], 0);
        bar.setAutoLength(0);
        bar.setLength(3000 + 4000 * i);
        bar.setNum(1000 * (i + 1));
        list.Add(bar);
    }
    list.m_rules = rules;
    CStringArray weights, joints;
    list.AmountToString(weights, joints);
    delete list.SummarySTeel(nullptr, 0);
    delete list.JinHuo(nullptr);
    delete list.SortSteel(nullptr, 0);
    CVor_SLTable quantity{CVor_UndoSnapshot{}};
    for (int i = 0; i < 3; ++i) {
        CVor_Steel bar;
        bar.setSteel(1 + i, diameters[i], 0);
        bar.setLength(3000 + 4000 * i);
        bar.setNum(1000 * (i + 1));
        quantity.Add(&bar);
    }
    quantity.setSortRules(rules);
    delete quantity.SummarySTeel(nullptr);
    storeWith([&](CArchive& ar) { rules.Serialize(ar); });
}

enum Form
{
    FORM_FORMULA,
    FORM_LIBRARY,
    FORM_SHAPE,
    FORM_BAR,
    FORM_PROCESS,
    FORM_TEMPLATE,
    FORM_COVER,
    FORM_TABLE,
    FORM_SETTINGS,
    FORM_PROJECT,
    FORM_RAWMATERIAL,
    FORM_QUANTITY,
    FORM_JGD,
    FORM_REQUEST,
    FORM_DEFINITION,
    FORM_RULES,
    FORM_COUNT,
    FORM_ANY = FORM_COUNT
};

const char* const kFormNames[FORM_COUNT] = {"formula", "library",  "shape",   "bar",     "process",     "template",
                                            "cover",   "table",    "settings", "project", "rawmaterial", "quantity",
                                            "jgd",     "request",  "definition", "rules"};

int g_form = FORM_ANY;

void run(int form, const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    switch (form) {
    case FORM_FORMULA: korvoFuzzFormula(data, size); break;
    case FORM_LIBRARY:
        fuzzLibrary(bytes, 0);
        fuzzLibrary(bytes, 1);
        break;
    case FORM_SHAPE: fuzzShapeFile(bytes); break;
    case FORM_BAR: fuzzBar(bytes); break;
    case FORM_PROCESS: fuzzProcess(bytes); break;
    case FORM_TEMPLATE: fuzzTemplate(bytes); break;
    case FORM_COVER: fuzzCover(bytes); break;
    case FORM_TABLE: fuzzTable(bytes); break;
    case FORM_SETTINGS: fuzzSettings(bytes); break;
    case FORM_PROJECT: fuzzProject(bytes); break;
    case FORM_RAWMATERIAL: fuzzRawMaterial(bytes); break;
    case FORM_QUANTITY: fuzzQuantity(bytes); break;
    case FORM_JGD: fuzzProcessList(bytes); break;
    case FORM_REQUEST: korvoFuzzBridgeRequest(data, size); break;
    case FORM_DEFINITION: korvoFuzzShapeDefinition(data, size); break;
    case FORM_RULES: fuzzRules(bytes); break;
    default: break;
    }
}

// ---- seeds: stored forms written by the program's own code ----

QByteArray fileBytes(const CString& path)
{
    QFile f(QString::fromUtf8(path.GetString()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void putSeed(const QByteArray& dir, const char* form, int n, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    const QByteArray folder = dir + '/' + form;
    ::mkdir(folder.constData(), 0755);
    QFile f(QString::fromUtf8(folder + '/' + QByteArray("seed") + QByteArray::number(n)));
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

template <class F>
QByteArray stored(F&& write)
{
    CMemFile out;
    CArchive ar(&out, CArchive::store);
    write(ar);
    ar.Close();
    const qint64 n = qint64(out.GetLength());
    BYTE* bytes = out.Detach();
    QByteArray copy(reinterpret_cast<const char*>(bytes), int(n));
    std::free(bytes);
    return copy;
}

void setUpTable(FuzzTable& t, int lines)
{
    for (int i = 0; i < lines; ++i) {
        auto* l = new FuzzLine;
        l->m_label.Format("L%d", i + 1);
        l->setRows(1 + i % 3);
        t.addLine(l);
    }
}

void writeSeeds(const QByteArray& dir)
{
    const CString tmp = g_dir + "seed.tmp";
    // Libraries of one sub-library each, their shapes alone, and bars and processing bars over them.
    CVor_ModelRecordMainLib lib;
    lib.loadLib(CString(), 1);
    CVor_ModelRecordSubLibArray& subs = *lib.partArray(1);
    int shapes = 0, libs = 0;
    for (int i = 0; i < subs.GetSize() && libs < 4; i += 3, ++libs) {
        CVor_ModelRecordMainLib one;
        one.partArray(0)->Add(new CVor_ModelRecordSubLib(subs[i]));
        if (one.saveLib(tmp, 0))
            putSeed(dir, "library", libs, fileBytes(tmp));
        for (int j = 0; j < subs[i]->m_records.GetSize() && j < 3; ++j, ++shapes) {
            CVor_ModelRecord* r = subs[i]->m_records[j];
            if (r->saveFile(tmp))
                putSeed(dir, "shape", shapes, fileBytes(tmp));
            CVor_Steel bar;
            bar.setRecordId(r->m_id);
            bar.m_hookLeft.m_hook = j % 2;
            putSeed(dir, "bar", shapes, stored([&](CArchive& ar) { bar.Serialize(ar); }));
            CVor_ProcessSteel p;
            p.setRecordId(r->m_id);
            p.AddLp(2, 1, 0, "KL1", 0);
            p.AddLp(3, 2, 0, "KL2", 0);
            putSeed(dir, "process", shapes, stored([&](CArchive& ar) { p.Serialize(ar); }));
        }
    }
    // A table with lines, its template and its cover.
    FuzzTable table;
    setUpTable(table, 12);
    if (table.SaveFile(tmp))
        putSeed(dir, "table", 0, fileBytes(tmp));
    if (table.saveTemplateFile(tmp))
        putSeed(dir, "template", 0, fileBytes(tmp));
    table.initTableCover();
    if (table.saveTableCoverToFile(tmp))
        putSeed(dir, "cover", 0, fileBytes(tmp));
    // A processing list with headings, bars with several tags and an element name with a break.
    {
        CVor_ProcessTable jgd;
        const unsigned kinds[] = {VOR_PEDIT_PROJECT, VOR_PEDIT_STORY, VOR_PEDIT_ELETYPE, VOR_PEDIT_ELEMENT};
        for (unsigned kind : kinds) {
            auto* h = new CVor_ProcessTableEditLine(kind);
            h->setProject("P1");
            h->setStory("B1");
            h->setEleType("KL");
            h->setEle("KL1|2");
            h->setSteelNull(1);
            jgd.addLine(h);
        }
        for (int j = 0; j < subs.GetSize() && j < 6; ++j) {
            if (subs[j]->m_records.GetSize() == 0)
                continue;
            CVor_ProcessSteel p;
            p.setRecordId(subs[j]->m_records[0]->m_id);
            p.setSteel(3, float(10 + 2 * j), 0);
            p.setNum(2 + j);
            p.setSteelId(CString(std::to_string(j + 1).c_str()));
            for (int k = 0; k < j; ++k)
                p.AddLp(1, 1, k, "KL", 0);
            jgd.Add(&p);
        }
        jgd.regenData();
        if (jgd.SaveFile(tmp))
            putSeed(dir, "jgd", 0, fileBytes(tmp));
    }
    // Settings, a project with parts, a project registry, a raw-material list.
    Setrix_Settings().calc[0].hookAddDN.push_back(SetrixDnRow<SETRIX_HOOK_ANGLES>{12, {60, 80, 100}});
    if (Setrix_Store())
        putSeed(dir, "settings", 0, fileBytes(CString(QFile::encodeName(Setrix_SettingsFile()).constData())));
    Setrix_Reload();
    CVor_BuildingInfo building;
    building.m_name = "P1";
    building.AddLayerInfo("B1")->AddElementType("KL");
    if (building.writeFile(tmp))
        putSeed(dir, "project", 0, fileBytes(tmp));
    CVor_ProjectInfo projects;
    if (projects.writeFile(tmp))
        putSeed(dir, "project", 1, fileBytes(tmp));
    CVor_SteelYuanCaiDataLib stock;
    if (stock.writeFile(tmp))
        putSeed(dir, "rawmaterial", 0, fileBytes(tmp));
    // A quantity list of a type, an element of three and bars with and without splices.
    CVor_SLTable quantity{CVor_UndoSnapshot{}};
    auto* type = new CVor_SLTableLine(VOR_SL_ELETYPE);
    type->setEleType("KL");
    quantity.addLine(type);
    auto* element = new CVor_SLTableLine(VOR_SL_ELEMENT);
    element->setElement("KL1");
    element->setEleNum(3);
    quantity.addLine(element);
    for (int i = 0; i < 3; ++i) {
        CVor_Steel bar;
        if (subs.GetSize() > 0 && subs[0]->m_records.GetSize() > i)
            bar.setRecordId(subs[0]->m_records[i]->m_id);
        bar.setSteel(3, 16.0f + 4 * i, i == 2 ? 1 : 0);
        bar.setAutoLength(i == 0);
        bar.setLength(25000);
        bar.setNum(2 + i);
        bar.getFirstMidConnect()->m_style = 8;
        quantity.Add(&bar);
    }
    putSeed(dir, "quantity", 0, stored([&](CArchive& ar) { quantity.Serialize(ar); }));
    // Sort rules: the defaults, and rules with every option turned.
    {
        CVor_SortRules rules;
        putSeed(dir, "rules", 0, stored([&](CArchive& ar) { rules.Serialize(ar); }));
        rules.m_sortDN = 1;
        rules.m_sortLen = 0;
        rules.m_sortZheShu = 1;
        rules.m_guibing = 1;
        rules.m_lossBarPercent = 100;
        rules.m_lossCoilPercent = 0;
        rules.m_lossPlace = 0;
        rules.m_byGrade = 1;
        rules.m_stirrupFee = 1;
        rules.m_stirrupAutoCount = 0;
        rules.m_stirrupCount = 12;
        rules.m_DNstateStyle = 3;
        rules.m_guibingShow = 3;
        putSeed(dir, "rules", 1, stored([&](CArchive& ar) { rules.Serialize(ar); }));
    }
    // Request lines of the agent bridge.
    for (int i = 0; i < 4; ++i)
        putSeed(dir, "request", i, korvoBridgeSeed(i));
    // Custom shape definitions of the agent bridge.
    for (int i = 0; i < 3; ++i)
        putSeed(dir, "definition", i, korvoShapeDefinitionSeed(i));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static int qargc = 1;
    static char name[] = "korvo_fuzz";
    static char* qargv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and user data go to a folder of this run.
    char templ[] = "/tmp/korvo-fuzz-XXXXXX";
    if (!::mkdtemp(templ))
        std::abort();
    g_dir = CString(templ) + "/";
    qputenv("XDG_CONFIG_HOME", QByteArray(templ) + "/config");
    qputenv("XDG_DATA_HOME", QByteArray(templ) + "/data");
    static QGuiApplication app(qargc, qargv);
    std::setlocale(LC_NUMERIC, "C");
    static Silent silent;
    Vor_SetPromptHandler(&silent);
    QDir().mkpath(QFileInfo(Setrix_SettingsFile()).absolutePath());
    QFile::remove(Setrix_SettingsFile());
    // The shipped system library, so that bars find their shapes.
    if (const char* data = std::getenv("KORVO_FUZZ_DATA")) {
        const QString lib = QString::fromUtf8(data) + QStringLiteral("/ZAvudUrereDad.vlb");
        QDir().mkpath(QString::fromUtf8(Vor_UserDataPath().GetString()));
        QFile::copy(lib, QString::fromUtf8((Vor_UserDataPath() + "ZAvudUrereDad.vlb").GetString()));
    }
    if (const char* seeds = std::getenv("KORVO_FUZZ_SEEDS")) {
        writeSeeds(QByteArray(seeds));
        std::exit(0);
    }
    if (const char* form = std::getenv("KORVO_FUZZ_FORM")) {
        for (int i = 0; i < FORM_COUNT; ++i)
            if (std::strcmp(form, kFormNames[i]) == 0)
                g_form = i;
        if (g_form == FORM_ANY && std::strcmp(form, "any") != 0) {
            std::fprintf(stderr, "KORVO_FUZZ_FORM: unknown form %s\n", form);
            std::exit(2);
        }
    }
    (void)argc;
    (void)argv;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_form != FORM_ANY) {
        run(g_form, data, size);
    } else if (size > 0) {
        run(data[0] % FORM_COUNT, data + 1, size - 1);
    }
    return 0;
}
