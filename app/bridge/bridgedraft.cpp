/*
 * Turns a custom shape's JSON definition into the hooks, variables and sides of a native record,
 * and ties a definition to the hash of its dump. The order is fixed: kind, basis and hooks, then
 * the dimensions, since the formulas are checked against their map, then the segments, each
 * starting where the one before ended. A set of used names runs through the formula and angle
 * readers, so a dimension that nothing refers to is refused after the last segment. Label sizes
 * and side lengths follow, as both need the finished sides.
 */
#include "bridgedraft.h"

#include "bridgetext.h"
#include "modelrecord.h"

#include <QCryptographicHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

using nlohmann::json;

namespace {

const char kInvalid[] = "INVALID_CUSTOM_SHAPE";

[[noreturn]] void fault(const char* message)
{
    throwBridgeError(kInvalid, message);
}

struct Point
{
    int x = 0;
    int y = 0;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

// What a formula may refer to. The variable belongs to the record and is not owned here. Length
// formulas accept only mm entries, joint angles only degree entries.
struct Dimension
{
    CVor_Variable* variable = nullptr;
    bool degree = false;
};

using Dimensions = std::map<std::string, Dimension>;
using Used = std::set<std::string>;

// Compares with the ASCII range rather than asking the locale, so accented letters never count.
bool upper(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

// [A-Z][A-Z0-9_]{0,11}, the whole text.
bool isName(const std::string& s)
{
    // The empty test comes first because s[0] is read in the same condition.
    if (s.empty() || s.size() > 12 || !upper(s[0]))
        return false;
    return std::all_of(s.begin() + 1, s.end(), [](char c) { return upper(c) || digit(c) || c == '_'; });
}

// [0-9]{1,2}(\.[0-9]{1,6})?, the whole text.
bool isMultiplier(const std::string& s)
{
    // Without a dot, find gives npos and substr takes the whole text, so "12" is judged as a whole
    // part alone. "2." fails on its empty fraction and ".5" on its empty whole part.
    const size_t dot = s.find('.');
    const std::string whole = s.substr(0, dot);
    if (whole.empty() || whole.size() > 2 || !std::all_of(whole.begin(), whole.end(), digit))
        return false;
    if (dot == std::string::npos)
        return true;
    const std::string frac = s.substr(dot + 1);
    return !frac.empty() && frac.size() <= 6 && std::all_of(frac.begin(), frac.end(), digit);
}

// Reads integers only: the JSON library keeps 10.0 as a floating number, which takes neither
// branch and is refused. Both limits are inclusive, so [1500,300] is valid.
Point parseSketchPoint(const json& value)
{
    if (!value.is_array() || value.size() != 2)
        fault("Expected a sketch point [x,y].");
    const int limits[2] = {1500, 300};
    long long xy[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const json& e = value[size_t(i)];
        bool ok = false;
        if (e.is_number_unsigned()) {
            const auto v = e.get<unsigned long long>();
            // Compared as unsigned before it is narrowed, so a value beyond the signed range is
            // refused rather than wrapped.
            ok = v <= (unsigned long long)limits[i];
            xy[i] = ok ? (long long)v : 0;
        } else if (e.is_number_integer()) {
            const auto v = e.get<long long>();
            ok = v >= 0 && v <= limits[i];
            xy[i] = v;
        }
        if (!ok)
            fault("Sketch coordinates must fit the native 1500 x 300 canvas.");
    }
    return Point{int(xy[0]), int(xy[1])};
}

double parseDimensionValue(const json& value, double maximum)
{
    if (!value.is_number())
        fault("Expected a numeric dimension.");
    const double v = value.get<double>();
    // Zero is refused and the maximum itself allowed. A NaN would slip through both comparisons,
    // hence the finite test.
    if (!std::isfinite(v) || v <= 0 || v > maximum)
        fault("Dimension outside supported range.");
    return v;
}

void parseCustomHook(const json& value, CVor_Hook& hook)
{
    // A null means no hook and leaves the record's hook untouched. The member must still be
    // present, as the caller fetches it with at().
    if (value.is_null())
        return;
    hook.m_hook = 1;
    const json& angle = value.at("angle_degrees");
    // Anything that is not a number becomes -1, which matches no branch and so ends in the same
    // fault as a wrong angle.
    const double a = angle.is_number() ? angle.get<double>() : -1;
    if (a == 90)
        hook.m_ang = VOR_HOOK_90;
    else if (a == 135)
        hook.m_ang = VOR_HOOK_135;
    else if (a == 180)
        hook.m_ang = VOR_HOOK_180;
    else
        fault("Hook angle must be 90, 135 or 180 degrees.");
    // Comparing a JSON value of another type with a string is simply false, so a number here
    // reaches the fault below and raises no type error.
    const json& direction = value.at("direction");
    if (direction == "up")
        hook.m_direct = VOR_HOOK_CLOCKWISE;
    else if (direction == "down")
        hook.m_direct = VOR_HOOK_COUNTERCLOCKWISE;
    else
        fault("Specify the hook direction in the native local frame.");
}

Dimensions parseDimensions(const json& variables, CVor_ModelRecord& record)
{
    if (!variables.is_array() || variables.empty() || variables.size() > 32)
        fault("Define 1 to 32 dimensions.");
    Dimensions map;
    for (const json& d : variables) {
        const std::string name = d.at("name").get<std::string>();
        // Upper-case names cannot collide with the record's standard variables, which are
        // lower-case.
        if (!isName(name) || map.count(name))
            fault("Dimension names must be unique uppercase identifiers.");
        const json& unit = d.at("unit");
        const bool degree = unit == "degree";
        if (!degree && unit != "mm")
            fault("Use mm or degree.");
        const double value = parseDimensionValue(d.at("value"), degree ? 180 : 1000000);
        const Point at = parseSketchPoint(d.at("label_at"));
        record.AddVar(CString(name.c_str()), at.x, at.y, 1, 6, 0, 0xFFFFFF);
        // AddVar has just appended the variable, so it is the last entry; nothing may be added
        // between the two calls.
        CVor_Variable* v = record.m_vars[record.m_vars.GetUpperBound()];
        v->setVarType(VOR_VAR_EDITABLE);
        v->setVarUnit(degree ? VOR_UNIT_DEGREE : VOR_UNIT_MM);
        v->m_value = value;
        v->m_valueE = value;
        map[name] = Dimension{v, degree};
    }
    return map;
}

// Only checks the formula; the caller stores the text unchanged. Terms are split at '+', and a
// term at its first '*'. For "2*A+B" the first term gives factor 2 and name A, the second has no
// factor and counts as 1, so the sum is 3 and both names are marked as used.
void parseLengthFormula(const std::string& text, const Dimensions& dims, Used& used)
{
    if (text.empty() || text.size() > 80)
        fault("Invalid length formula.");
    double sum = 0;
    size_t begin = 0;
    while (true) {
        const size_t plus = text.find('+', begin);
        const std::string term = text.substr(begin, plus == std::string::npos ? std::string::npos : plus - begin);
        const size_t star = term.find('*');
        const std::string name = star == std::string::npos ? term : term.substr(star + 1);
        const std::string factor = star == std::string::npos ? std::string() : term.substr(0, star);
        // A doubled or trailing '+' leaves an empty term, which fails as a name. "A*2" fails too,
        // because the factor must stand before the star.
        if (!isName(name) || (star != std::string::npos && !isMultiplier(factor)))
            fault("Use a sum of dimensions, e.g. A or 2*A+B.");
        const auto it = dims.find(name);
        if (it == dims.end() || it->second.degree)
            fault("Undefined length dimension.");
        double m = 1;
        // from_chars expects a point as decimal sign in every locale.
        if (!factor.empty())
            std::from_chars(factor.data(), factor.data() + factor.size(), m);
        sum += m;
        // The sum runs over the whole formula: 6*A+5*B reaches 11 and is refused although both
        // factors are below 10. 0*A is refused as well.
        if (m <= 0 || sum > 10)
            fault("Sum of length multipliers must be positive and at most 10.");
        used.insert(name);
        if (plus == std::string::npos)
            break;
        begin = plus + 1;
    }
}

// Answers the text kept as the side's angle formula: "0" for the first segment, the dimension's
// name, or a number with six decimals, so 90 becomes "90.000000".
std::string parseJointAngle(const json& value, bool first, const Dimensions& dims, Used& used)
{
    if (first) {
        if (!value.is_number() || value.get<double>() != 0)
            fault("The first segment must have joint_angle 0.");
        return "0";
    }
    if (value.is_string()) {
        const std::string name = value.get<std::string>();
        const auto it = dims.find(name);
        if (it == dims.end() || !it->second.degree)
            fault("Undefined angle dimension.");
        used.insert(name);
        return name;
    }
    const double v = parseDimensionValue(value, 180);
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", v);
    return text;
}

void addLineSegment(CVor_ShapeModel& shape, Point from, Point to)
{
    const int n = shape.getSideArraySize();
    // Taken before AddLSide, which may move this end; an unchanged side count is the only sign
    // that it did.
    const CVor_Point lastEnd = n > 0 ? shape.m_sides[n - 1]->m_end : CVor_Point();
    shape.AddLSide(from.x, from.y, to.x, to.y, 4, 0, 0xFFFFFF);
    if (n == 0 || shape.getSideArraySize() != n)
        return;
    // A straight continuation lengthens the last side; every segment keeps a side of its own.
    shape.m_sides[n - 1]->m_end = lastEnd;
    CVor_ShapeModel scratch;
    scratch.AddLSide(from.x, from.y, to.x, to.y, 4, 0, 0xFFFFFF);
    shape.m_sides.Add(scratch.m_sides[0]);
    // The side now belongs to the shape. The scratch model must let go of the pointer before it is
    // destroyed, or two models would hold the same side.
    scratch.m_sides.RemoveAll();
}

double slope(Point a, Point b)
{
    // A vertical line gets a large finite slope, which avoids a division by zero and keeps its
    // reciprocal usable.
    return a.x == b.x ? 99999999.9 : double(b.y - a.y) / double(b.x - a.x);
}

double dist(Point a, Point b)
{
    return std::hypot(double(a.x - b.x), double(a.y - b.y));
}

void addArcSegment(CVor_ShapeModel& shape, Point from, Point to, Point through)
{
    const Point m{(from.x + to.x) / 2, (from.y + to.y) / 2};
    const double s1 = slope(from, through);
    const double s2 = slope(from, to);
    // The point must lie within the circle that has the chord as its diameter, which keeps the arc
    // to half a circle at most. For a chord from (0,0) to (100,0), (50,50) passes and (50,60) does
    // not. Nearly equal slopes mean the three points are almost in line.
    bool ok = !(through == from) && !(through == to) && dist(through, m) <= dist(from, m) &&
              std::fabs(s1 - s2) >= 0.01;
    // Steep lines can differ much in slope and little in direction, so the reciprocals are
    // compared too: slopes 10 and 11 give 0.1 and 0.0909, which is too close. Axis-parallel lines
    // are left out, as a slope of 0 has no reciprocal.
    if (ok && !(from.x == to.x || from.y == to.y || from.x == through.x || from.y == through.y))
        ok = std::fabs(1 / s1 - 1 / s2) >= 0.01;
    if (!ok)
        fault("Invalid or unsupported native arc; specify an on-arc point on a nondegenerate minor arc.");
    shape.AddArcSide(from.x, from.y, to.x, to.y, through.x, through.y, 4, 0, 0xFFFFFF);
}

} // namespace

int sizeCustomLabels(CVor_ModelRecord& record, double ratio)
{
    if (!std::isfinite(ratio) || ratio < 0.02 || ratio > 0.20)
        fault("label_height_ratio must be between 0.02 and 0.20.");
    if (record.getSideArraySize() == 0)
        fault("Cannot size labels on an empty shape.");
    // The box starts at a real point; starting at zero would pull the canvas origin into it.
    const CPoint p0 = record.m_sides[0]->getStart();
    int left = p0.x, right = p0.x, top = p0.y, bottom = p0.y;
    const auto grow = [&](CPoint p) {
        left = std::min(left, int(p.x));
        right = std::max(right, int(p.x));
        top = std::min(top, int(p.y));
        bottom = std::max(bottom, int(p.y));
    };
    for (int i = 0; i < record.getSideArraySize(); ++i) {
        CVor_Side* s = record.m_sides[i];
        grow(s->getStart());
        grow(s->getEnd());
        // An arc can bulge beyond its two ends.
        if (s->getType() == VOR_CURVE_ARC)
            grow(s->m_mid.ToPoint());
    }
    // The longer extent counts: a sketch 400 wide and 100 high at ratio 0.13 gets a height of 52.
    const int height = std::max(1, int(std::round(std::max(right - left, bottom - top) * ratio)));
    for (int i = 0; i < record.getVarArraySize(); ++i)
        if (record.m_vars[i]->m_varType == VOR_VAR_EDITABLE)
            record.m_vars[i]->setTxtHigh(height);
    return height;
}

void parseCustomShape(const json& definition, CVor_ModelRecord& record)
{
    const json& type = definition.at("steel_type");
    if (type == "bar")
        record.m_kind = 0;
    else if (type == "stirrup")
        record.m_kind = 1;
    else
        fault("Unknown steel type.");
    const json& basis = definition.at("dimension_basis");
    if (basis == "inside")
        record.m_outDim = 0;
    else if (basis == "outside")
        record.m_outDim = 1;
    else
        fault("Specify inside or outside dimensions.");
    record.m_multiVal = 0;
    parseCustomHook(definition.at("start_hook"), record.m_leftHook);
    parseCustomHook(definition.at("end_hook"), record.m_rightHook);
    Point current = parseSketchPoint(definition.at("start"));

    const json& segments = definition.at("segments");
    if (!segments.is_array() || segments.empty() || segments.size() > 32)
        fault("Supply 1 to 32 ordered sides.");
    const Dimensions dims = parseDimensions(definition.at("variables"), record);
    Used used;
    for (const json& seg : segments) {
        const Point to = parseSketchPoint(seg.at("to"));
        if (to == current)
            fault("A segment needs distinct endpoints.");
        const std::string formula = seg.at("length_formula").get<std::string>();
        parseLengthFormula(formula, dims, used);
        // The side is not added yet, so a count of zero marks the first segment.
        const std::string angle = parseJointAngle(seg.at("joint_angle"), record.getSideArraySize() == 0, dims, used);
        if (seg.at("type") == "arc") {
            addArcSegment(record, current, to, parseSketchPoint(seg.at("through")));
        } else {
            if (seg.at("type") != "line" || seg.contains("through"))
                fault("Expected a line or an arc with an on-arc point.");
            addLineSegment(record, current, to);
        }
        // Relies on the new segment being the last side. Had a straight continuation been merged,
        // these formulas would overwrite those of the segment before.
        CVor_Side* side = record.m_sides[record.m_sides.GetUpperBound()];
        side->setColor(255);
        side->m_lengthFormula = CString(formula.c_str());
        side->m_angleFormula = CString(angle.c_str());
        current = to;
    }
    // The set holds only names found in dims, so comparing the sizes is enough.
    if (used.size() < dims.size())
        fault("Each dimension must be used by at least one formula.");
    const auto ratio = definition.find("label_height_ratio");
    sizeCustomLabels(record, ratio == definition.end() ? 0.13 : ratio->get<double>());
    record.calculateSideLen(0);
    for (int i = 0; i < record.getSideArraySize(); ++i)
        if (record.m_sides[i]->m_length < 1)
            fault("A segment length rounds to zero in the native engine.");
}

std::string bridgeSha256(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::string customShapeHash(const json& definition)
{
    // The first line is part of the hashed text; changing it makes hashes from earlier previews
    // fail checkDraftHash.
    return bridgeSha256("tolm-custom-layout-v2\n" + definition.dump());
}

void checkDraftHash(const json& params, const json& definition)
{
    // dump() throws on text that is not valid UTF-8, so such a definition fails here, before
    // draft_hash is looked at.
    const std::string hash = customShapeHash(definition);
    const auto it = params.find("draft_hash");
    // The order matters: get_ref throws on a value that is not a string, so the type is tested
    // before it.
    if (it == params.end() || !it->is_string() || it->get_ref<const std::string&>().empty() ||
        it->get_ref<const std::string&>().size() > 200 || it->get_ref<const std::string&>().find('\0') != std::string::npos)
        throwBridgeError("INVALID_ARGUMENT", "draft_hash");
    if (it->get_ref<const std::string&>() != hash)
        throwBridgeError("DRAFT_CHANGED", "Preview the current definition before applying or saving it.");
}
