#pragma once
// The system shape library as readable definitions: every shape is a short program over a
// ShapeBuilder that lays out the bar's sides on the 1500 x 300 sketch plane, names its dimensions
// and gives the formulas of its side lengths and bend angles. The generator and the tests build the
// records from these definitions; the library file shipped in data/ is written by the generator.
#include "modellib.h"

#include <functional>
#include <memory>
#include <vector>

namespace shapegen {

// Builds one shape record side by side. Coordinates are sketch units (y grows downwards); lengths
// and angles are formulas over the shape's variables; an angle is the bend between a side and the
// one before it (180 continues straight on, 90 is a right angle).
class ShapeBuilder
{
public:
    explicit ShapeBuilder(CSteelRecordId id);

    // Moves the pen without drawing.
    ShapeBuilder& at(int x, int y);
    // A straight side from the pen to (x, y).
    ShapeBuilder& line(int x, int y, const char* length, const char* angle = "180");
    // An arc side from the pen to (x, y) through (mx, my).
    ShapeBuilder& arc(int x, int y, int mx, int my, const char* length, const char* angle = "180");
    // A mid-length connection mark at the pen (kind: connection style; count: formula of the count
    // of the piece that follows).
    ShapeBuilder& mark(int kind, const char* count);

    // An editable dimension labelled beside the last side: 'a' above, 'b' below, 'l' left, 'r' right.
    ShapeBuilder& dim(const char* name, double value, char where);
    // A dimension labelled at (x, y) with alignment 0 left, 2 right, 6 centre.
    ShapeBuilder& dimAt(const char* name, double value, int x, int y, int align);
    // An angle in degrees labelled at (x, y).
    ShapeBuilder& angleAt(const char* name, double value, int x, int y, int align);
    // A count (pieces, turns) labelled at (x, y).
    ShapeBuilder& countAt(const char* name, double value, int x, int y, int align);

    // Default end hooks: angle codes 1 (90), 2 (135), 4 (180), 0 none; directions 8 or 16.
    ShapeBuilder& hooks(unsigned left, unsigned right, unsigned leftDir = 8, unsigned rightDir = 16);
    // Calculation kind: 0 bar, 1 stirrup.
    ShapeBuilder& kind(int k);

    // Auxiliary drawing: a line, a free text, a sleeve symbol centred at (x, y) along the x axis.
    ShapeBuilder& aux(int x1, int y1, int x2, int y2);
    ShapeBuilder& text(const char* text, int x, int y, int align);
    ShapeBuilder& sleeve(int x, int y);

    std::unique_ptr<CVor_ModelRecord> take();

private:
    ShapeBuilder& label(const char* name, double value, int x, int y, int align);

    std::unique_ptr<CVor_ModelRecord> m_r;
    int m_x = 0, m_y = 0;
    int m_lastX1 = 0, m_lastY1 = 0, m_lastX2 = 0, m_lastY2 = 0;
};

struct ShapeDef
{
    int subId;
    const char* title; // what the shape is, for people reading the definitions and the contact sheet
    std::function<void(ShapeBuilder&)> build;
};

struct CategoryDef
{
    int mainId;
    const char* name;
    std::vector<ShapeDef> shapes;
};

// Label height of the dimensions in sketch units.
constexpr int kLabelHeight = 50;

// The categories of the system library, in library order (the truss sub-library 113 is not among
// them: it comes from the model's built-in resource).
const std::vector<CategoryDef>& categories();

// The record of one definition, with its id.
std::unique_ptr<CVor_ModelRecord> build(const CategoryDef& category, const ShapeDef& shape);

// Fills the system part of lib: the categories and the built-in truss sub-library, by main id.
void fillSystemPart(CVor_ModelRecordMainLib& lib);

// Writes the system library file through the library's own save; 1 on success.
int writeSystemLibrary(const CString& path);

} // namespace shapegen
