// The system shape library: the builder and the definitions of every shape.
#include "shapedefs.h"

#include "afxarchive.h"
#include "side.h"
#include "variable.h"

#include <algorithm>
#include <cstdlib>

namespace shapegen {

namespace {

constexpr unsigned long kSideColour = 0x0000FF;
constexpr unsigned long kVarColour = 0xFF0000;
constexpr unsigned long kAuxColour = 0x808080;
// Labels and fixed texts share this height, and dim derives its distance above or below a side
// from it.
constexpr int kH = kLabelHeight;

// The layouts below are written on a 300-unit grid; they are squeezed into the middle of the plane
// so that the labels above and below the bar stay on it.
int ty(int y) { return 20 + y * 4 / 5; }

} // namespace

// The builder owns the record until take() hands it over. The id is set at once, so a definition
// deals with geometry, labels and hooks alone.
ShapeBuilder::ShapeBuilder(CSteelRecordId id) : m_r(std::make_unique<CVor_ModelRecord>())
{
    m_r->m_id = id;
}

// Moves the pen without drawing. The pen is kept in plane coordinates: x is taken as given and y
// goes through ty, so grid row 230 becomes 20 + 184 = 204.
ShapeBuilder& ShapeBuilder::at(int x, int y)
{
    m_x = x;
    m_y = ty(y);
    return *this;
}

// Adds a straight side from the pen to the given grid point and leaves the pen at its end, so
// calls chain into a bar. The length and angle are formulas stored beside the sketch, and the
// drawn size need not match them.
ShapeBuilder& ShapeBuilder::line(int x, int y, const char* length, const char* angle)
{
    const int before = m_r->getSideArraySize();
    y = ty(y);
    m_r->AddLSide(m_x, m_y, x, y, 1, 0, kSideColour);
    // Our sides always turn or follow a mark, so the chain never merges them.
    if (m_r->getSideArraySize() != before + 1)
        std::abort();
    // The new side is the last in the list. This holds because the count has just grown by one;
    // had the side been merged, the formulas would overwrite those of the side before it.
    CVor_Side* s = m_r->m_sides[m_r->getSideArraySize() - 1];
    s->m_lengthFormula = length;
    s->m_angleFormula = angle;
    // Both ends are kept, in plane coordinates, for a dim or mark that follows. The pen alone
    // would give just the end point.
    m_lastX1 = m_x;
    m_lastY1 = m_y;
    m_lastX2 = x;
    m_lastY2 = y;
    m_x = x;
    m_y = y;
    return *this;
}

// Works like line, with (mx, my) as a further point the arc passes through. The last side is
// remembered by its two ends, so a dim after it would be placed from the chord and not from the
// curve.
ShapeBuilder& ShapeBuilder::arc(int x, int y, int mx, int my, const char* length, const char* angle)
{
    y = ty(y);
    m_r->AddArcSide(m_x, m_y, x, y, mx, ty(my), 1, 0, kSideColour);
    CVor_Side* s = m_r->m_sides[m_r->getSideArraySize() - 1];
    s->m_lengthFormula = length;
    s->m_angleFormula = angle;
    m_lastX1 = m_x;
    m_lastY1 = m_y;
    m_lastX2 = x;
    m_lastY2 = y;
    m_x = x;
    m_y = y;
    return *this;
}

// Needs a side before it, since the mark points back to that side's start. Neither the pen nor the
// remembered side changes, so the next line starts at the mark. The count is kept as text and may
// name a variable, as "N" does in the multi-joint bar.
ShapeBuilder& ShapeBuilder::mark(int kind, const char* count)
{
    // As the shape editor splits a side: the mark stands at the pen and points back along the side.
    auto* m = new CVor_Side;
    m->m_type = VOR_CURVE_MARK;
    m->m_start.set(m_x, m_y);
    m->m_end.set(m_lastX1, m_lastY1);
    m->m_markKind = kind;
    m->m_markText = count;
    m->m_markValue = 1;
    m->setColor(0x00FFFF);
    m_r->m_sides.Add(m);
    return *this;
}

// Takes a grid row, while label takes a plane row. Code that already holds plane values, as dim
// does, must call label directly: plane row 204 sent through here would be scaled again, to 183.
ShapeBuilder& ShapeBuilder::dimAt(const char* name, double value, int x, int y, int align)
{
    return label(name, value, x, ty(y), align);
}

// Adds the variable, then fetches it by name to set both of its values. A name used by several
// sides is labelled once per shape, and the other sides just repeat it in their formulas.
ShapeBuilder& ShapeBuilder::label(const char* name, double value, int x, int y, int align)
{
    m_r->AddVar(CString(name), 2, CString(), x, y, kH, align, 0, kVarColour);
    CVor_Variable* v = m_r->getVar(CString(name));
    v->m_value = v->m_valueE = value;
    return *this;
}

// The label is made as a dimension first and then switched to unit 1. The angle formulas work in
// degrees, as in "180-a" with a = 60 giving 120.
ShapeBuilder& ShapeBuilder::angleAt(const char* name, double value, int x, int y, int align)
{
    dimAt(name, value, x, y, align);
    m_r->getVar(CString(name))->m_varUnit = 1;
    return *this;
}

// Changes the type from the 2 that label sets to 4, so it has to come after dimAt has added the
// variable.
ShapeBuilder& ShapeBuilder::countAt(const char* name, double value, int x, int y, int align)
{
    dimAt(name, value, x, y, align);
    m_r->getVar(CString(name))->m_varType = 4;
    return *this;
}

// Places the label beside the side drawn last, so it must follow its line before another side is
// added. Rows grow downward: 'a' works from the smaller y and 'b' from the larger. 'l' stands 20
// units left of the side, and any other letter puts the label 20 units to its right. A vertical
// side at x = 400 with 'l' gets its label at 380.
ShapeBuilder& ShapeBuilder::dim(const char* name, double value, char where)
{
    const int mx = (m_lastX1 + m_lastX2) / 2;
    const int my = (m_lastY1 + m_lastY2) / 2;
    switch (where) {
    // A label's baseline sits 0.3 of its height below its point.
    case 'a': return label(name, value, mx, std::min(m_lastY1, m_lastY2) - 15 - kH * 3 / 10, 6);
    case 'b': return label(name, value, mx, std::max(m_lastY1, m_lastY2) + kH * 7 / 10, 6);
    case 'l': return label(name, value, std::min(m_lastX1, m_lastX2) - 20, my, 2);
    default: return label(name, value, std::max(m_lastX1, m_lastX2) + 20, my, 0);
    }
}

// Zero means no hook at that end, and the record's hook angle code is then left as it was. The
// shapes named for 90°, 135° and 180° hooks pass 1, 2 and 4. Both ends are written on each call,
// so a second call replaces the first.
ShapeBuilder& ShapeBuilder::hooks(unsigned left, unsigned right, unsigned leftDir, unsigned rightDir)
{
    m_r->m_leftHook.m_hook = left ? 1 : 0;
    if (left)
        m_r->m_leftHook.m_ang = left;
    m_r->m_leftHook.m_direct = leftDir;
    m_r->m_rightHook.m_hook = right ? 1 : 0;
    if (right)
        m_r->m_rightHook.m_ang = right;
    m_r->m_rightHook.m_direct = rightDir;
    return *this;
}

// The stirrup and tie definitions set 1; the other shapes keep the value the record starts with.
ShapeBuilder& ShapeBuilder::kind(int k)
{
    m_r->m_kind = k;
    return *this;
}

// Adds a plain drawing line that is no side of the bar. The pen and the remembered side stay as
// they are, so it can stand anywhere in a chain.
ShapeBuilder& ShapeBuilder::aux(int x1, int y1, int x2, int y2)
{
    m_r->AddLine(x1, ty(y1), x2, ty(y2), 1, 0, kAuxColour);
    return *this;
}

// Writes fixed text and creates no variable. The definitions use it for symbols such as "lle" that
// stand in a formula but are no dimension of the shape.
ShapeBuilder& ShapeBuilder::text(const char* t, int x, int y, int align)
{
    m_r->AddText(CString(t), x, ty(y), kH, align, 0, kAuxColour, 1);
    return *this;
}

// Draws a box around the point, 80 units wide and 40 grid rows high, which ty squeezes to 32 on
// the plane. It is made of auxiliary lines and adds no mark or side.
ShapeBuilder& ShapeBuilder::sleeve(int x, int y)
{
    aux(x - 40, y - 20, x + 40, y - 20);
    aux(x + 40, y - 20, x + 40, y + 20);
    aux(x + 40, y + 20, x - 40, y + 20);
    return aux(x - 40, y + 20, x - 40, y - 20);
}

// Ends the use of the builder: its record pointer is null afterwards, and the other methods
// dereference it.
std::unique_ptr<CVor_ModelRecord> ShapeBuilder::take()
{
    return std::move(m_r);
}

namespace {

// Cranked bars: the slope rises H over a run of dx sketch units at the given angle.
void crank(ShapeBuilder& b, const char* slope, const char* bend, int dx)
{
    // The slope climbs 160 grid rows, from 230 to 70, so dx is 160 / tan(angle): 277 for 30°, 160
    // for 45° and 92 for 60°. The bend is the inner angle, 180 less the slope. With H = 300 at 30°
    // the slope formula gives 300 / 0.5 = 600.
    b.at(250, 230).line(650, 230, "A").dim("A", 1500, 'b');
    b.line(650 + dx, 70, slope, bend);
    b.dimAt("H", 300, 650 + dx + 20, 170, 0);
    b.line(1250, 70, "B", bend).dim("B", 1500, 'a');
}

// Bent-up bars: top anchorage A, slope down, bottom L, slope up, top anchorage C.
void bentUp(ShapeBuilder& b, const char* slope, const char* bend, int dx)
{
    b.at(150, 70).line(350, 70, "A").dim("A", 400, 'a');
    b.line(350 + dx, 230, slope, bend);
    // H is labelled left of the middle of the first slope, at x = 410 when dx is 160. The second
    // slope uses the same H and gets no label.
    b.dimAt("H", 400, 350 + dx / 2 - 20, 170, 2);
    // Ending at 1150 - dx mirrors the first slope. With dx = 160 the bottom runs from 510 to 990,
    // and a larger dx shortens it from both ends.
    b.line(1150 - dx, 230, "L", bend).dim("L", 3000, 'b');
    b.line(1150, 70, slope, bend);
    b.line(1350, 70, "C", bend).dim("C", 400, 'a');
}

void straight(ShapeBuilder& b)
{
    b.at(300, 170).line(1200, 170, "L").dim("L", 3000, 'b');
}

// With equal legs both use the one variable H, labelled at the left leg, so a single value changes
// both. Otherwise the legs are A and C, each with its own label.
void uBar(ShapeBuilder& b, bool equalLegs)
{
    b.at(400, 60).line(400, 240, equalLegs ? "H" : "A").dim(equalLegs ? "H" : "A", 300, 'l');
    b.line(1100, 240, "L", "90").dim("L", 1500, 'b');
    b.line(1100, 60, equalLegs ? "H" : "C", "90");
    if (!equalLegs)
        b.dim("C", 300, 'r');
}

// The fourth side returns to the starting corner, so four sides carry three bend angles. The
// caller adds labels and hooks, since w and h may be expressions such as "b-2*bhc" and not
// variable names.
void rectStirrup(ShapeBuilder& b, const char* w, const char* h)
{
    b.kind(1).at(600, 60).line(900, 60, w).line(900, 240, h, "90").line(600, 240, w, "90").line(600, 60, h, "90");
}

void tie(ShapeBuilder& b)
{
    b.kind(1).at(400, 150).line(1100, 150, "L").dim("L", 300, 'b');
}

// The main id and sub id together form a record's id, and sub ids start again at 1 in each
// category. Each entry holds a function that draws the shape on the builder it is given. The first
// side of a chain has no angle formula; the later ones give the bend from the side before.
const std::vector<CategoryDef> kCategories = {
    {101, "直筋",
     {
         {1, "直筋", [](ShapeBuilder& b) { straight(b); }},
         {2, "两端180°弯钩直筋", [](ShapeBuilder& b) { straight(b); b.hooks(4, 4); }},
         {3, "一端180°弯钩直筋", [](ShapeBuilder& b) { straight(b); b.hooks(4, 0); }},
         {4, "两端90°弯钩直筋", [](ShapeBuilder& b) { straight(b); b.hooks(1, 1); }},
         {5, "一端90°弯钩直筋", [](ShapeBuilder& b) { straight(b); b.hooks(1, 0); }},
         {6, "两端135°弯钩直筋", [](ShapeBuilder& b) { straight(b); b.hooks(2, 2); }},
         {7, "一端135°弯钩直筋", [](ShapeBuilder& b) { straight(b); b.hooks(2, 0); }},
     }},
    {102, "L形筋",
     {
         {1, "L形筋",
          [](ShapeBuilder& b) {
              b.at(300, 230).line(1200, 230, "A").dim("A", 2000, 'b');
              b.line(1200, 70, "B", "90").dim("B", 500, 'r');
          }},
         {2, "L形筋一端180°弯钩",
          [](ShapeBuilder& b) {
              b.at(300, 230).line(1200, 230, "A").dim("A", 2000, 'b');
              b.line(1200, 70, "B", "90").dim("B", 500, 'r');
              b.hooks(4, 0);
          }},
         {3, "L形筋弯折15d",
          [](ShapeBuilder& b) {
              b.at(300, 230).line(1200, 230, "L").dim("L", 3000, 'b');
              // The leg length comes from the formula alone, so its caption is fixed text and the
              // shape has no second dimension to enter.
              b.line(1200, 70, "15*d", "90").text("15d", 1220, 170, 0);
          }},
         {4, "L形筋弯折12d",
          [](ShapeBuilder& b) {
              b.at(300, 230).line(1200, 230, "L").dim("L", 3000, 'b');
              b.line(1200, 70, "12*d", "90").text("12d", 1220, 170, 0);
          }},
         {5, "任意角L形筋",
          [](ShapeBuilder& b) {
              b.at(300, 230).line(1150, 230, "A").dim("A", 2000, 'b');
              b.line(1240, 75, "B", "a").dim("B", 500, 'r');
              b.angleAt("a", 120, 1120, 185, 2);
          }},
         {6, "L形筋一端90°弯钩",
          [](ShapeBuilder& b) {
              b.at(300, 230).line(1200, 230, "A").dim("A", 2000, 'b');
              b.line(1200, 70, "B", "90").dim("B", 500, 'r');
              b.hooks(1, 0);
          }},
     }},
    {103, "U形筋及Z形筋",
     {
         {1, "U形筋", [](ShapeBuilder& b) { uBar(b, true); }},
         {2, "不等肢U形筋", [](ShapeBuilder& b) { uBar(b, false); }},
         {3, "U形筋两端180°弯钩", [](ShapeBuilder& b) { uBar(b, true); b.hooks(4, 4); }},
         {4, "卷边U形筋",
          [](ShapeBuilder& b) {
              b.at(540, 60).line(400, 60, "a").dim("a", 100, 'a');
              b.line(400, 240, "H", "90").dim("H", 300, 'l');
              b.line(1100, 240, "L", "90").dim("L", 1500, 'b');
              // The right leg and lip repeat H and a from the left, so changing either value
              // alters both sides.
              b.line(1100, 60, "H", "90").line(960, 60, "a", "90");
          }},
         {5, "Z形筋",
          [](ShapeBuilder& b) {
              b.at(300, 70).line(700, 70, "A").dim("A", 1000, 'a');
              b.line(700, 230, "H", "90").dim("H", 300, 'r');
              b.line(1200, 230, "B", "90").dim("B", 1000, 'b');
          }},
         {6, "斜Z形筋",
          [](ShapeBuilder& b) {
              b.at(300, 70).line(650, 70, "A").dim("A", 1000, 'a');
              // H is the height between the two level parts, and the slope is worked out from it:
              // with H = 300 and a = 135 it is 300 / sin(45), about 424.
              b.line(810, 230, "H/sin(180-a)", "a");
              b.dimAt("H", 300, 760, 140, 0);
              b.angleAt("a", 135, 640, 120, 2);
              b.line(1200, 230, "B", "a").dim("B", 1000, 'b');
          }},
         {7, "几字形筋",
          [](ShapeBuilder& b) {
              b.at(250, 230).line(450, 230, "A").dim("A", 200, 'b');
              b.line(450, 70, "H", "90").dim("H", 300, 'l');
              b.line(1050, 70, "B", "90").dim("B", 800, 'a');
              b.line(1050, 230, "H", "90").line(1250, 230, "A", "90");
          }},
         {8, "U形筋两端135°弯钩", [](ShapeBuilder& b) { uBar(b, true); b.hooks(2, 2); }},
     }},
    {104, "弯起筋",
     {
         {1, "30°弯折筋", [](ShapeBuilder& b) { crank(b, "H/sin(30)", "150", 277); }},
         {2, "45°弯折筋", [](ShapeBuilder& b) { crank(b, "H/sin(45)", "135", 160); }},
         {3, "60°弯折筋", [](ShapeBuilder& b) { crank(b, "H/sin(60)", "120", 92); }},
         {4, "30°弯起筋", [](ShapeBuilder& b) { bentUp(b, "H/sin(30)", "150", 277); }},
         {5, "45°弯起筋", [](ShapeBuilder& b) { bentUp(b, "H/sin(45)", "135", 160); }},
         {6, "60°弯起筋", [](ShapeBuilder& b) { bentUp(b, "H/sin(60)", "120", 92); }},
         {7, "45°弯起筋两端下弯",
          [](ShapeBuilder& b) {
              b.at(150, 190).line(150, 70, "D").dim("D", 200, 'r');
              b.line(330, 70, "A", "90").dim("A", 400, 'a');
              b.line(490, 230, "H/sin(45)", "135");
              b.dimAt("H", 400, 400, 200, 2);
              b.line(1010, 230, "L", "135").dim("L", 3000, 'b');
              b.line(1170, 70, "H/sin(45)", "135").line(1350, 70, "A", "135");
              b.line(1350, 190, "D", "90");
          }},
         {8, "45°弯折筋两端180°弯钩",
          [](ShapeBuilder& b) {
              crank(b, "H/sin(45)", "135", 160);
              // Both ends pass the same direction value here, unlike the rectangular stirrups,
              // which pass 16 and 8.
              b.hooks(4, 4, 8, 8);
          }},
         {9, "45°单弯起筋",
          [](ShapeBuilder& b) {
              b.at(200, 230).line(1000, 230, "L").dim("L", 3000, 'b');
              b.line(1160, 70, "H/sin(45)", "135");
              b.dimAt("H", 400, 1100, 170, 0);
              b.line(1350, 70, "A", "135").dim("A", 400, 'a');
          }},
     }},
    {105, "箍筋",
     {
         {1, "矩形箍筋135°弯钩",
          [](ShapeBuilder& b) {
              rectStirrup(b, "B", "H");
              // Closed outlines drawn clockwise from the top, as here, pass 16 and 8 as hook
              // directions. Those drawn the other way round, the open and the circular stirrup,
              // pass 8 and 16. Reversing the drawing order of a shape means swapping the two.
              b.dimAt("B", 300, 750, 10, 6).dimAt("H", 500, 920, 167, 0).hooks(2, 2, 16, 8);
          }},
         {2, "正方形箍筋135°弯钩",
          [](ShapeBuilder& b) {
              rectStirrup(b, "B", "B");
              b.dimAt("B", 400, 750, 10, 6).hooks(2, 2, 16, 8);
          }},
         {3, "按截面尺寸箍筋",
          [](ShapeBuilder& b) {
              // The sides are the section size less bhc at both faces: b = 300 with a bhc of 25
              // would give 250. The labels show b and h, and the auxiliary rectangle drawn 30
              // units outside stands for the section.
              rectStirrup(b, "b-2*bhc", "h-2*bhc");
              b.aux(570, 30, 930, 30).aux(930, 30, 930, 270).aux(930, 270, 570, 270).aux(570, 270, 570, 30);
              b.dimAt("b", 300, 750, 300, 6).dimAt("h", 500, 950, 167, 0).hooks(2, 2, 16, 8);
              b.text("bhc", 550, 167, 2);
          }},
         {4, "开口箍筋135°弯钩",
          [](ShapeBuilder& b) {
              b.kind(1).at(600, 60).line(600, 240, "H").dim("H", 500, 'l');
              b.line(900, 240, "B", "90").dim("B", 300, 'b');
              b.line(900, 60, "H", "90").hooks(2, 2, 8, 16);
          }},
         {5, "矩形箍筋90°弯钩",
          [](ShapeBuilder& b) {
              rectStirrup(b, "B", "H");
              b.dimAt("B", 300, 750, 10, 6).dimAt("H", 500, 920, 167, 0).hooks(1, 1, 16, 8);
          }},
         {6, "圆形箍筋",
          [](ShapeBuilder& b) {
              // A circle of radius 92 around (750, 148) on the plane; grid rows 45, 160 and 275.
              b.kind(1).at(750, 45);
              // The circle is two half arcs, because a start, a middle and an equal end point
              // would not fix a full one. Each half is 3.1416 * D / 2, which for D = 600 is about
              // 942.5.
              b.arc(750, 275, 658, 160, "3.1416*D/2").arc(750, 45, 842, 160, "3.1416*D/2");
              // The third arc runs from the top back over the start of the first one and adds the
              // overlap length lle.
              b.arc(685, 79, 715, 54, "lle");
              b.aux(658, 160, 842, 160).dimAt("D", 600, 750, 205, 6).text("lle", 660, 70, 2);
              b.hooks(2, 2, 8, 16);
          }},
         {7, "螺旋箍筋",
          [](ShapeBuilder& b) {
              // This one side carries the length of the whole spiral: N turns, each the hypotenuse
              // of the circumference and the pitch. With D = 600, P = 100 and N = 10 a turn is
              // about 1887.6 and the bar about 18876.
              b.kind(1).at(400, 240).line(480, 60, "N*sqrt(square(3.1416*D)+square(P))");
              // The remaining windings are auxiliary lines and add no length. Seven passes, for x
              // from 480 to 960, carry the zigzag on to 1040, and changing N does not change their
              // number.
              for (int x = 480; x < 1040; x += 80) {
                  b.aux(x, 60, x + 40, 240);
                  if (x + 80 <= 1040)
                      b.aux(x + 40, 240, x + 80, 60);
              }
              b.aux(380, 60, 380, 240).dimAt("D", 600, 360, 167, 2);
              // The tick spans 80 units, the distance between two neighbouring peaks of the
              // zigzag, which is one pitch.
              b.aux(480, 258, 560, 258).dimAt("P", 100, 520, 295, 6);
              b.countAt("N", 10, 1100, 167, 0);
              b.hooks(2, 2, 16, 8);
          }},
         {8, "菱形箍筋",
          [](ShapeBuilder& b) {
              b.kind(1).at(750, 40).line(860, 150, "S").line(750, 260, "S", "90");
              b.line(640, 150, "S", "90").line(750, 40, "S", "90");
              b.dimAt("S", 300, 830, 90, 0).hooks(2, 2, 16, 8);
          }},
         {9, "四肢箍内箍",
          [](ShapeBuilder& b) {
              // The inner stirrup of a four-leg set: its legs stand at the thirds of the outer one.
              b.kind(1).at(690, 60).line(810, 60, "(b-2*bhc)/3").line(810, 240, "h-2*bhc", "90");
              b.line(690, 240, "(b-2*bhc)/3", "90").line(690, 60, "h-2*bhc", "90");
              b.aux(570, 60, 930, 60).aux(930, 60, 930, 240).aux(930, 240, 570, 240).aux(570, 240, 570, 60);
              b.aux(540, 30, 960, 30).aux(960, 30, 960, 270).aux(960, 270, 540, 270).aux(540, 270, 540, 30);
              b.dimAt("b", 300, 750, 300, 6).dimAt("h", 500, 980, 167, 0).hooks(2, 2, 16, 8);
          }},
     }},
    {106, "拉筋",
     {
         {1, "拉筋两端135°弯钩", [](ShapeBuilder& b) { tie(b); b.hooks(2, 2); }},
         {2, "拉筋135°及90°弯钩", [](ShapeBuilder& b) { tie(b); b.hooks(2, 1); }},
         {3, "拉筋两端180°弯钩", [](ShapeBuilder& b) { tie(b); b.hooks(4, 4); }},
         {4, "拉筋两端90°弯钩", [](ShapeBuilder& b) { tie(b); b.hooks(1, 1); }},
         {5, "S形拉筋", [](ShapeBuilder& b) { tie(b); b.hooks(2, 2, 8, 8); }},
         {6, "U形拉筋",
          [](ShapeBuilder& b) {
              b.kind(1).at(1100, 80).line(400, 80, "L").dim("L", 500, 'a');
              b.line(400, 220, "B", "90").dim("B", 200, 'l');
              b.line(1100, 220, "L", "90");
          }},
     }},
    {107, "马凳筋",
     {
         {1, "几字形马凳筋",
          [](ShapeBuilder& b) {
              b.at(200, 240).line(400, 240, "L1").dim("L1", 200, 'b');
              b.line(400, 70, "H", "90").dim("H", 150, 'l');
              b.line(1100, 70, "L2", "90").dim("L2", 1000, 'a');
              b.line(1100, 240, "H", "90").line(1300, 240, "L1", "90");
          }},
         {2, "Π形马凳筋",
          [](ShapeBuilder& b) {
              b.at(400, 240).line(400, 70, "H").dim("H", 150, 'l');
              b.line(1100, 70, "L", "90").dim("L", 1000, 'a');
              b.line(1100, 240, "H", "90");
          }},
         {3, "斜腿马凳筋",
          [](ShapeBuilder& b) {
              b.at(200, 240).line(350, 240, "L1").dim("L1", 200, 'b');
              // The leg is drawn at its default angle: 98 units across and 170 up on the grid is
              // about 60°. H = 200 and a = 60 give a leg of about 231 and bends of 120. All four
              // bends depend on a.
              b.line(448, 70, "H/sin(a)", "180-a").dimAt("H", 200, 380, 150, 2);
              b.line(1052, 70, "L2", "180-a").dim("L2", 1000, 'a');
              b.line(1150, 240, "H/sin(a)", "180-a").line(1300, 240, "L1", "180-a");
              b.angleAt("a", 60, 470, 230, 0);
          }},
         {4, "Z形马凳筋",
          [](ShapeBuilder& b) {
              b.at(250, 70).line(800, 70, "L1").dim("L1", 600, 'a');
              b.line(800, 240, "H", "90").dim("H", 150, 'r');
              b.line(1200, 240, "L2", "90").dim("L2", 300, 'b');
          }},
     }},
    {108, "阶梯及变截面筋",
     {
         {1, "阶梯形筋",
          [](ShapeBuilder& b) {
              b.at(200, 230).line(650, 230, "A").dim("A", 2000, 'b');
              // The slope rises h over a run of 6 * h. For h = 60 its length is about 365 and the
              // bend about 170.5°. The sketch is drawn much steeper so that the step can be seen.
              b.line(746, 100, "sqrt(square(h)+square(6*h))", "180-atan(1/6)");
              b.dimAt("h", 60, 770, 180, 0);
              b.line(1300, 100, "B", "180-atan(1/6)").dim("B", 2000, 'a');
          }},
         {2, "双阶梯形筋",
          [](ShapeBuilder& b) {
              b.at(150, 250).line(450, 250, "A").dim("A", 1500, 'b');
              b.line(520, 160, "sqrt(square(h)+square(6*h))", "180-atan(1/6)");
              b.dimAt("h", 60, 540, 230, 0);
              b.line(900, 160, "B", "180-atan(1/6)").dim("B", 1500, 'a');
              // Both steps share h, labelled at the first one, so the bar rises by twice h in all.
              b.line(970, 70, "sqrt(square(h)+square(6*h))", "180-atan(1/6)");
              b.line(1350, 70, "C", "180-atan(1/6)").dim("C", 1500, 'a');
          }},
         {3, "变高度U形筋",
          [](ShapeBuilder& b) {
              b.at(400, 60).line(400, 240, "H1").dim("H1", 500, 'l');
              b.line(1100, 240, "L", "90").dim("L", 1500, 'b');
              b.line(1100, 130, "H2", "90").dim("H2", 300, 'r');
          }},
         {4, "变角度弯折筋",
          [](ShapeBuilder& b) {
              b.at(250, 230).line(650, 230, "A").dim("A", 1500, 'b');
              // The slope length S is entered directly, so it and the angle a can be changed
              // independently, and no height appears in the formulas.
              b.line(790, 70, "S", "a").dimAt("S", 400, 740, 140, 0);
              b.angleAt("a", 140, 640, 200, 2);
              b.line(1250, 70, "B", "a").dim("B", 1500, 'a');
          }},
     }},
    {109, "连接筋",
     {
         {1, "直螺纹套筒连接直筋",
          [](ShapeBuilder& b) {
              b.at(200, 170).line(750, 170, "A").dim("A", 9000, 'b');
              // A and B lie on one straight line, and the mark between them keeps them as two
              // sides with their own lengths.
              b.mark(8, "1").line(1300, 170, "B").dim("B", 3000, 'b');
          }},
         {2, "绑扎搭接直筋",
          [](ShapeBuilder& b) {
              b.at(200, 170).line(750, 170, "A").dim("A", 9000, 'b');
              b.mark(1, "1").line(1300, 170, "B").dim("B", 3000, 'b');
              // The short auxiliary line below the bar spans 100 units to each side of the mark at
              // 750 and shows the overlap.
              b.aux(650, 195, 850, 195).text("绑扎搭接", 750, 130, 6);
          }},
         {3, "一端直螺纹套筒直筋",
          [](ShapeBuilder& b) {
              b.at(200, 170).line(1200, 170, "L").dim("L", 6000, 'b');
              b.sleeve(1200, 170).text("直螺纹", 1250, 120, 0);
          }},
         {4, "两端直螺纹套筒直筋",
          [](ShapeBuilder& b) {
              b.at(250, 170).line(1250, 170, "L").dim("L", 6000, 'b');
              b.sleeve(250, 170).sleeve(1250, 170);
          }},
         {5, "一端搭接直筋",
          [](ShapeBuilder& b) {
              // L covers the bar without its lap, so the label is placed by hand at 600, the
              // middle of 200 to 1000. A plain dim would centre it on the whole side, at 700.
              b.at(200, 150).line(1200, 150, "L+lle").dimAt("L", 6000, 600, 100, 6);
              b.aux(1000, 180, 1350, 180).aux(1000, 120, 1000, 240).aux(1200, 120, 1200, 240);
              b.text("lle", 1100, 230, 6);
          }},
         {6, "两端搭接直筋",
          [](ShapeBuilder& b) {
              // One side carries both laps. The drawn side runs from 200 to 1300, with 200 units
              // at each end standing for lle.
              b.at(200, 150).line(1300, 150, "L+2*lle").dimAt("L", 6000, 750, 100, 6);
              b.aux(100, 180, 400, 180).aux(400, 120, 400, 240).text("lle", 300, 230, 6);
              b.aux(1100, 180, 1400, 180).aux(1100, 120, 1100, 240).text("lle", 1200, 230, 6);
          }},
         {7, "两端锚固直筋",
          [](ShapeBuilder& b) {
              b.at(200, 150).line(1300, 150, "L+2*la").dimAt("L", 6000, 750, 100, 6);
              b.aux(400, 90, 400, 210).aux(1100, 90, 1100, 210);
              b.text("la", 300, 210, 6).text("la", 1200, 210, 6);
          }},
         {8, "两端抗震锚固直筋",
          [](ShapeBuilder& b) {
              b.at(200, 150).line(1300, 150, "L+2*lae").dimAt("L", 6000, 750, 100, 6);
              b.aux(400, 90, 400, 210).aux(1100, 90, 1100, 210);
              b.text("lae", 300, 210, 6).text("lae", 1200, 210, 6);
          }},
         {9, "多段直螺纹连接直筋",
          [](ShapeBuilder& b) {
              b.at(200, 170).line(900, 170, "A").dim("A", 9000, 'b');
              // The mark's count is the variable N, so the number of joints can be entered.
              // countAt adds that variable below, with a starting value of 1.
              b.mark(8, "N").line(1300, 170, "B").dim("B", 4000, 'b');
              b.countAt("N", 1, 900, 110, 6);
          }},
     }},
};

} // namespace

const std::vector<CategoryDef>& categories()
{
    return kCategories;
}

// Each shape gets a builder and a record of its own, so no pen position or setting carries over
// from one shape to the next.
std::unique_ptr<CVor_ModelRecord> build(const CategoryDef& category, const ShapeDef& shape)
{
    ShapeBuilder b(CSteelRecordId(category.mainId, shape.subId));
    shape.build(b);
    return b.take();
}

// Adds one sub-library per category in table order, then the stored truss sub-library, and sorts
// when all are in. It may throw while reading the stored bytes.
void fillSystemPart(CVor_ModelRecordMainLib& lib)
{
    for (const CategoryDef& c : kCategories) {
        auto* sub = new CVor_ModelRecordSubLib(CString(c.name));
        sub->m_mainId = c.mainId;
        for (const ShapeDef& s : c.shapes)
            sub->m_records.Add(build(c, s).release());
        lib.m_sysLibs.Add(sub);
    }
    // The prefabricated-component sub-library is the model's own.
    QByteArray bytes = Armix_TrussSubLibBytes();
    auto truss = std::make_unique<CVor_ModelRecordSubLib>();
    // The memory file works directly on the buffer of bytes, so that array must stay alive and
    // unchanged until the archive is closed.
    CMemFile mem(reinterpret_cast<BYTE*>(bytes.data()), UINT(bytes.size()));
    CArchive ar(&mem, CArchive::load);
    truss->Serialize(ar);
    ar.Close();
    // The unique_ptr keeps hold of the sub-library while it is read, so an exception frees it.
    // Ownership goes to the library after a complete read.
    lib.m_sysLibs.Add(truss.release());
    lib.sortSubLib(CVor_ModelRecordMainLib::SYSTEM_PART);
}

// Answers 0 when the library cannot be built, and otherwise passes on the result of saveLib. The
// command-line tool treats 0 as failure.
int writeSystemLibrary(const CString& path)
{
    CVor_ModelRecordMainLib lib;
    lib.setVer(2026, 1, 1);
    // Both exception kinds become a 0 result. Saving comes after this block, so when building
    // fails with one of them the target file has not been touched.
    try {
        fillSystemPart(lib);
    } catch (CException&) {
        return 0;
    } catch (int) {
        return 0;
    }
    return lib.saveLib(path, CVor_ModelRecordMainLib::SYSTEM_PART);
}

} // namespace shapegen
