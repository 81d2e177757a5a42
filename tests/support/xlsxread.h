/*
 * Loads every zip entry into memory, builds a small node tree from each XML part and walks those
 * trees to fill a Book. Parts point to each other by relationship id, so reading goes from
 * workbook to sheet to drawing to media, with rels() turning ids into zip paths at each step. An
 * archive without xl/workbook.xml gives a Book whose ok is false, while a malformed number makes
 * the std conversions throw.
 */
#pragma once
// Reads an xlsx file back for tests: the zip entries through minizip, the XML through
// QXmlStreamReader. Gives the sheets in workbook order with their cell texts, merges, frozen
// pane, selection, filter, column widths, row heights and anchored images.
#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace xlsxtest {

// An archive that cannot be opened gives an empty map. An entry that fails ends the loop, and the
// entries read before it are still returned.
inline std::map<std::string, std::string> unzipAll(const std::string& path)
{
    std::map<std::string, std::string> out;
    unzFile z = unzOpen(path.c_str());
    if (!z)
        return out;
    for (int r = unzGoToFirstFile(z); r == UNZ_OK; r = unzGoToNextFile(z)) {
        char name[512];
        unz_file_info info;
        if (unzGetCurrentFileInfo(z, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        if (unzOpenCurrentFile(z) != UNZ_OK)
            break;
        std::string data(info.uncompressed_size, '\0');
        // An empty entry skips the read, so n and the size are both 0 and it is kept. A short read
        // or a negative error code differs from the size and ends the loop.
        const int n = data.empty() ? 0 : unzReadCurrentFile(z, data.data(), unsigned(data.size()));
        unzCloseCurrentFile(z);
        if (n != int(data.size()))
            break;
        out[name] = data;
    }
    unzClose(z);
    return out;
}

struct Node
{
    std::string name; // local name
    std::map<std::string, std::string> attrs; // qualified names ("r:id") and local names
    std::vector<std::unique_ptr<Node>> kids;
    std::string text;

    const Node* child(const std::string& n) const
    {
        for (const auto& k : kids)
            if (k->name == n)
                return k.get();
        return nullptr;
    }
    // Finds descendants at any depth in document order, without the node itself, whereas child()
    // looks at direct kids only. The tree owns the nodes, so the pointers die with its root.
    std::vector<const Node*> all(const std::string& n) const
    {
        std::vector<const Node*> out;
        collect(n, out);
        return out;
    }
    void collect(const std::string& n, std::vector<const Node*>& out) const
    {
        for (const auto& k : kids) {
            if (k->name == n)
                out.push_back(k.get());
            k->collect(n, out);
        }
    }
    // A missing attribute and an empty one look the same to the caller.
    std::string attr(const std::string& a) const
    {
        auto it = attrs.find(a);
        return it == attrs.end() ? std::string() : it->second;
    }
    // Joins the pieces of formatted text: two runs holding "ab" and "cd" give "abcd". A node's own
    // text comes before that of its kids, even where they were interleaved.
    std::string allText() const
    {
        std::string s = text;
        for (const auto& k : kids)
            s += k->allText();
        return s;
    }
};

// The returned root is a nameless holder, and the document element is its kid. On malformed or
// empty input the reader stops at the error and the tree built so far is returned.
inline std::unique_ptr<Node> parseXml(const std::string& xml)
{
    auto root = std::make_unique<Node>();
    // Holds the path of open elements, innermost last. Raw pointers are enough: the nodes live on
    // the heap and do not move when a kids vector grows.
    std::vector<Node*> stack{root.get()};
    QXmlStreamReader r(QByteArray::fromStdString(xml));
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            auto n = std::make_unique<Node>();
            n->name = r.name().toString().toStdString();
            for (const auto& a : r.attributes()) {
                n->attrs[a.qualifiedName().toString().toStdString()] = a.value().toString().toStdString();
                n->attrs[a.name().toString().toStdString()] = a.value().toString().toStdString();
            }
            Node* raw = n.get();
            stack.back()->kids.push_back(std::move(n));
            stack.push_back(raw);
        } else if (r.isEndElement()) {
            stack.pop_back();
        } else if (r.isCharacters()) {
            stack.back()->text += r.text().toString().toStdString();
        }
    }
    return root;
}

struct Image
{
    int col = -1, row = -1;      // 0-based cell of the top-left corner
    long colOff = 0, rowOff = 0; // EMU
    long cx = 0, cy = 0;         // shown size, EMU
    std::string editAs, description, media;
};

struct Sheet
{
    std::string name;
    std::map<std::string, std::string> cells; // "A1" -> text (UTF-8)
    std::vector<std::string> merges;
    std::string paneTopLeft;
    int ySplit = 0, xSplit = 0;
    std::string activeCell, selection, autoFilter;
    std::map<int, double> colWidths;  // 1-based column -> width in characters
    std::map<int, double> rowHeights; // 1-based row -> points
    bool landscape = false;
    int fitWidth = -1, fitHeight = -1;
    std::vector<Image> images;
};

// Keeps the trailing slash: "xl/workbook.xml" gives "xl/", and a name without a folder gives "".
inline std::string dirOf(const std::string& p)
{
    const auto s = p.rfind('/');
    return s == std::string::npos ? std::string() : p.substr(0, s + 1);
}

// Makes a zip path from a relationship target. A leading slash means the package root. Otherwise
// each "../" drops one folder: base "xl/drawings/" with "../media/a.png" becomes "xl/" and then
// "xl/media/a.png". The base must end in a slash and have at least as many folders as there are
// "../" steps.
inline std::string resolve(const std::string& base, std::string target)
{
    if (!target.empty() && target[0] == '/')
        return target.substr(1);
    std::string dir = base;
    while (target.rfind("../", 0) == 0) {
        target = target.substr(3);
        dir.pop_back();
        dir = dirOf(dir);
    }
    return dir + target;
}

inline std::map<std::string, std::string> rels(const std::map<std::string, std::string>& files, const std::string& part)
{
    std::map<std::string, std::string> out;
    // For "xl/workbook.xml" this is "xl/_rels/workbook.xml.rels". A part without such an entry has
    // no relationships, which is not an error.
    const std::string relPath = dirOf(part) + "_rels/" + part.substr(dirOf(part).size()) + ".rels";
    auto it = files.find(relPath);
    if (it == files.end())
        return out;
    auto doc = parseXml(it->second);
    for (const Node* r : doc->all("Relationship"))
        out[r->attr("Id")] = resolve(dirOf(part), r->attr("Target"));
    return out;
}

struct Book
{
    std::map<std::string, std::string> files;
    std::vector<Sheet> sheets;
    bool ok = false;
    // The pointer leads into sheets, so it is valid only while the Book lives and that vector is
    // unchanged.
    const Sheet* sheet(const std::string& name) const
    {
        for (const auto& s : sheets)
            if (s.name == name)
                return &s;
        return nullptr;
    }
};

inline Book readBook(const std::string& path)
{
    Book b;
    b.files = unzipAll(path);
    if (!b.files.count("xl/workbook.xml"))
        return b;
    std::vector<std::string> shared;
    if (b.files.count("xl/sharedStrings.xml")) {
        auto doc = parseXml(b.files["xl/sharedStrings.xml"]);
        // Cells refer to these strings by position, so empty ones have to be kept as well.
        for (const Node* si : doc->all("si"))
            shared.push_back(si->allText());
    }
    auto wb = parseXml(b.files["xl/workbook.xml"]);
    auto wbRels = rels(b.files, "xl/workbook.xml");
    for (const Node* s : wb->all("sheet")) {
        Sheet sh;
        sh.name = s->attr("name");
        const std::string part = wbRels[s->attr("r:id")];
        // A part that is absent parses as empty XML: the sheet is still listed, but without cells.
        auto doc = parseXml(b.files[part]);
        for (const Node* c : doc->all("c")) {
            const Node* v = c->child("v");
            // For type "s" the value is an index into the shared strings, and at() throws if it is
            // out of range. Other values keep the text stored in the file, so numbers are not
            // converted.
            if (c->attr("t") == "s" && v)
                sh.cells[c->attr("r")] = shared.at(size_t(std::stoi(v->text)));
            else if (c->attr("t") == "inlineStr")
                sh.cells[c->attr("r")] = c->allText();
            else if (v)
                sh.cells[c->attr("r")] = v->text;
            else
                sh.cells[c->attr("r")]; // blank with a format
        }
        for (const Node* m : doc->all("mergeCell"))
            sh.merges.push_back(m->attr("ref"));
        for (const Node* p : doc->all("pane")) {
            sh.paneTopLeft = p->attr("topLeftCell");
            sh.ySplit = p->attr("ySplit").empty() ? 0 : std::stoi(p->attr("ySplit"));
            sh.xSplit = p->attr("xSplit").empty() ? 0 : std::stoi(p->attr("xSplit"));
        }
        // There can be one selection for each pane; the last one in the document wins.
        for (const Node* sel : doc->all("selection")) {
            sh.activeCell = sel->attr("activeCell");
            sh.selection = sel->attr("sqref");
        }
        for (const Node* f : doc->all("autoFilter"))
            sh.autoFilter = f->attr("ref");
        // One col element covers a range: min 2, max 4 and width 9.5 set columns 2, 3 and 4 to
        // 9.5.
        for (const Node* col : doc->all("col"))
            for (int i = std::stoi(col->attr("min")); i <= std::stoi(col->attr("max")); ++i)
                sh.colWidths[i] = std::stod(col->attr("width"));
        // Rows without an explicit height get no entry, which tells them from rows set to the
        // default height.
        for (const Node* row : doc->all("row"))
            if (!row->attr("ht").empty())
                sh.rowHeights[std::stoi(row->attr("r"))] = std::stod(row->attr("ht"));
        for (const Node* ps : doc->all("pageSetup")) {
            sh.landscape = ps->attr("orientation") == "landscape";
            // Set only when the sheet has a pageSetup element, so -1 still means that there was
            // none.
            sh.fitWidth = sh.fitHeight = 1; // the defaults of the format
            if (!ps->attr("fitToWidth").empty())
                sh.fitWidth = std::stoi(ps->attr("fitToWidth"));
            if (!ps->attr("fitToHeight").empty())
                sh.fitHeight = std::stoi(ps->attr("fitToHeight"));
        }
        auto sheetRels = rels(b.files, part);
        for (const Node* d : doc->all("drawing")) {
            const std::string dpart = sheetRels[d->attr("r:id")];
            auto ddoc = parseXml(b.files[dpart]);
            auto dRels = rels(b.files, dpart);
            // Two-cell anchors come first, then one-cell ones, so with both kinds present the
            // images are not in document order.
            std::vector<const Node*> anchors = ddoc->all("twoCellAnchor");
            for (const Node* a : ddoc->all("oneCellAnchor"))
                anchors.push_back(a);
            for (const Node* a : anchors) {
                Image im;
                im.editAs = a->attr("editAs");
                if (const Node* from = a->child("from")) {
                    im.col = std::stoi(from->child("col")->text);
                    im.row = std::stoi(from->child("row")->text);
                    im.colOff = std::stol(from->child("colOff")->text);
                    im.rowOff = std::stol(from->child("rowOff")->text);
                }
                // Extension list entries are also called "ext" but have no cx, so they are passed
                // over here.
                for (const Node* e : a->all("ext"))
                    if (!e->attr("cx").empty()) {
                        im.cx = std::stol(e->attr("cx"));
                        im.cy = std::stol(e->attr("cy"));
                    }
                for (const Node* p : a->all("cNvPr"))
                    im.description = p->attr("descr");
                for (const Node* blip : a->all("blip"))
                    im.media = dRels[blip->attr("r:embed")];
                sh.images.push_back(im);
            }
        }
        b.sheets.push_back(std::move(sh));
    }
    b.ok = true;
    return b;
}

} // namespace xlsxtest
