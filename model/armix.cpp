/*
 * Computes the length of a bar from its shape record, its variables, bends and hooks, and
 * compares, orders and re-specifies bars on that basis. A length request resolves the record,
 * hashes its inputs, and on a cache miss evaluates the shape, checks whether the grade may be
 * bent, adds sides, bend corrections and hooks, and rounds the sum. The const methods leave the
 * bar's variables alone and work on copies when these lag behind the specification;
 * settleComputedValues is the step that writes results back. The caches belong to each bar, while
 * the sort flags and the evaluation counter are shared by all bars.
 */
#include "armix.h"

#include "modelrecord.h"
#include "gradetable.h"
#include "geomutil_p.h"
#include "steelgrade.h"

#include "SetrixInfo.h"
#include "SetrixSettings.h"

#include <cmath>
#include <cstring>
#include <type_traits>
#include <limits>
#include <memory>

// Flags read by operator<: 0x20 sorts by m_zheshu alone, 4 makes diameter, grade and kind
// ascending, 1 and 2 add the length ascending or descending. The start value 20 is 16 + 4, so it
// sorts ascending without comparing lengths. Changing the flags invalidates the order of anything
// already sorted.
unsigned int CVor_Armix::m_sort = 20;

namespace {
// Counts real computations; an answer from the caches does not raise it.
long long g_lengthEvaluations = 0;
}

long long CVor_Armix::lengthEvaluationCount()
{
    return g_lengthEvaluations;
}

namespace {

const CSteelRecordId kTrussShape(113, 1);

int hookAngle(const CVor_Hook& hook)
{
    // Any mark other than the 90 and 135 ones is treated as a 180 degree hook.
    return hook.m_ang == VOR_HOOK_90 ? 90 : hook.m_ang == VOR_HOOK_135 ? 135 : 180;
}

// A length the int rounding can take.
bool usableLength(double len)
{
    // The bound stays below 2147483647, so adding 0.5 and truncating still fits an int.
    return std::isfinite(len) && std::fabs(len) < 2.0e9;
}

} // namespace

// --- Construction and copy --------------------------------------------------------------------------

CVor_Armix::CVor_Armix()
{
    m_steelGroup = 0;
    m_kind = 0;
    syncSpecificationVariables();
}

// Takes everything set() takes except m_liaopaiNum; a caller that needs it in the copy assigns it
// separately, as Steel_ApplyInput does.
CVor_Armix::CVor_Armix(const CVor_Armix& other) : CVor_ModelReference()
{
    m_steelId = other.m_steelId;
    m_num = other.m_num;
    m_grade = other.m_grade;
    applyDiameter(other.m_dn);
    m_hengjia = other.m_hengjia;
    m_steelType = other.m_steelType;
    m_autoLength = other.m_autoLength;
    m_length = other.m_length;
    m_aux = other.m_aux;
    m_ownFactors = other.m_ownFactors;
    m_factorBelow91 = other.m_factorBelow91;
    m_factor180 = other.m_factor180;
    m_factor135 = other.m_factor135;
    m_remark = other.m_remark;
    m_refused = other.m_refused;
    CVor_ModelReference::set(&other);
    syncSpecificationVariables();
    m_zheshu = other.m_zheshu;
    copyCaches(other);
}

// The copy takes the lengths computed so far: each is keyed by everything it was computed from,
// so it serves the copy only while the copy's inputs are the same.
void CVor_Armix::copyCaches(const CVor_Armix& other)
{
    // The caches are duplicated, not shared, so a later computation on one bar cannot change the
    // answers of the other.
    if (other.m_caches)
        m_caches = std::make_unique<LengthCaches>(*other.m_caches);
    else
        m_caches.reset();
}

CVor_Armix::~CVor_Armix() = default;

void CVor_Armix::set(const CVor_Armix* other)
{
    if (!other || other == this)
        return;
    CVor_ModelReference::set(other);
    m_steelId = other->m_steelId;
    m_num = other->m_num;
    m_grade = other->m_grade;
    applyDiameter(other->m_dn);
    syncSpecificationVariables();
    m_hengjia = other->m_hengjia;
    m_steelType = other->m_steelType;
    m_autoLength = other->m_autoLength;
    m_length = other->m_length;
    m_aux = other->m_aux;
    m_ownFactors = other->m_ownFactors;
    m_factorBelow91 = other->m_factorBelow91;
    m_factor180 = other->m_factor180;
    m_factor135 = other->m_factor135;
    m_remark = other->m_remark;
    m_liaopaiNum = other->m_liaopaiNum;
    m_refused = other->m_refused;
    copyCaches(*other);
    // m_zheshu is recounted only when the shape resolves; otherwise the bar keeps the count it had
    // before the call.
    if (resolveRecord())
        m_zheshu = getZheshu();
}

bool CVor_Armix::operator==(const CVor_Armix& other) const
{
    // isSame works on non-const bars, so both operands are copied; the copies bring their cached
    // lengths along.
    CVor_Armix self(*this);
    CVor_Armix copy(other);
    return self.isSame(&copy) != 0;
}

// --- Specification ----------------------------------------------------------------------------------

void CVor_Armix::applyDiameter(float d)
{
    // A connection whose other bar had this bar's diameter follows the change, a different one
    // stays. Going from 20 to 25 turns 20 into 25 but leaves 16 alone. The test needs the old
    // m_dn, so m_dn is assigned last.
    if (m_lConnect.m_dnOrther == m_dn)
        m_lConnect.m_dnOrther = d;
    if (m_rConnect.m_dnOrther == m_dn)
        m_rConnect.m_dnOrther = d;
    m_dn = d;
}

void CVor_Armix::setDN(float d)
{
    applyDiameter(d);
    syncSpecificationVariables();
}

void CVor_Armix::setSteel(int grade, float d, int steelType)
{
    m_grade = grade;
    applyDiameter(d);
    syncSpecificationVariables();
    m_steelType = steelType;
}

// Writes m_dn directly, so neither the connections nor the variable d follow at this point. Until
// the next sync specificationInLine sees a differing d, and evaluateShape uses copies that hold
// the new value.
void CVor_Armix::setHengjia(int height, int diameter, int grade, int first, int second)
{
    m_hengjia.m_height = height;
    m_dn = float(diameter);
    m_grade = grade;
    m_hengjia.m_first = first;
    m_hengjia.m_second = second;
    m_steelType = 2;
}

void CVor_Armix::syncSpecificationVariables()
{
    applySpecification(m_varArray);
    if (trussFollowsD())
        m_hengjia.m_height = int(std::trunc(m_dn));
}

bool CVor_Armix::trussFollowsD() const
{
    // Both conditions are needed: a truss row for this grade and diameter, and the truss shape
    // itself. Another shape may have a variable H with a meaning of its own, which must not be
    // overwritten.
    return findTrussRow(m_grade, m_dn) && m_recordId == kTrussShape;
}

// Works on the array it is given, so the same rule serves the bar's own variables and the
// temporary copies of evaluateShape. specificationInLine tests for exactly what is written here; a
// change to one needs the same change in the other.
void CVor_Armix::applySpecification(CVor_VariableArray& vars) const
{
    for (int i = 0; i < vars.GetSize(); ++i) {
        CVor_Variable* v = vars[i];
        if (v->m_text != "d")
            continue;
        v->m_value = double(m_dn);
        v->m_valueE = double(m_dn);
        recomputeStep(v);
    }
    if (!trussFollowsD())
        return;
    for (int i = 0; i < vars.GetSize(); ++i) {
        CVor_Variable* h = vars[i];
        if (h->m_text != "H")
            continue;
        h->m_formula = "d";
        h->m_valueD = 0;
        h->m_value = h->m_valueE = m_dn;
        // Only the first H is tied to d, whereas each variable named d was set above.
        break;
    }
}

// Tells without writing whether applySpecification would change anything. A difference missed here
// would let lengths be computed from outdated values of d or H.
bool CVor_Armix::specificationInLine() const
{
    const double dn = double(m_dn);
    // What recomputeStep gives a variable whose two values are equal.
    const double step = m_multiVal == 0 ? 0.0 : m_multiGroup > 1 ? std::fabs(dn - dn) / (m_multiGroup - 1) : 1.0;
    for (int i = 0; i < m_varArray.GetSize(); ++i) {
        const CVor_Variable* v = m_varArray[i];
        if (v->m_text == "d" && !(v->m_value == dn && v->m_valueE == dn && v->m_valueD == step))
            return false;
    }
    if (!trussFollowsD())
        return true;
    for (int i = 0; i < m_varArray.GetSize(); ++i) {
        const CVor_Variable* h = m_varArray[i];
        if (h->m_text == "H")
            return h->m_formula == "d" && h->m_valueD == 0 && h->m_value == double(m_dn) &&
                   h->m_valueE == double(m_dn);
    }
    return true;
}

bool CVor_Armix::variablesInLine(const CVor_ModelRecord* record) const
{
    if (!specificationInLine())
        return false;
    if (!record)
        return true;
    // What refreshVarArrayFromRecord takes from the shape.
    for (int i = 0; i < m_varArray.GetSize(); ++i) {
        const CVor_Variable* own = m_varArray[i];
        for (int j = 0; j < record->m_vars.GetSize(); ++j) {
            const CVor_Variable* rv = record->m_vars[j];
            if (rv->m_text != own->m_text)
                continue;
            // The formula counts only for computed variables; for the other types the bar may hold
            // its own. A variable that the shape does not have is no mismatch.
            if (own->m_varType != rv->m_varType || own->m_align != rv->m_align ||
                (rv->m_varType == VOR_VAR_COMPUTED && own->m_formula != rv->m_formula))
                return false;
            break;
        }
    }
    return true;
}

CVor_ModelRecord* CVor_Armix::currentRecord() const
{
    // Resolving reads the tables of records in use; the bar itself is not changed.
    return const_cast<CVor_Armix*>(this)->getRecord();
}

float CVor_Armix::getBarDiameter() const
{
    // For truss grades m_dn selects a row of the truss table, and the row's `single` is the
    // diameter that bends and hooks work with. Without a matching row m_dn itself is used.
    if (Steel_IsTrussSeries(m_grade))
        if (const CVor_TrussRow* row = findTrussRow(m_grade, m_dn))
            return float(row->single);
    return m_dn;
}

void CVor_Armix::setRecordId(CSteelRecordId id)
{
    CVor_ModelReference::setRecordId(id);
    // Whether H follows d depends on the shape, so the specification is written again after the
    // shape changes.
    syncSpecificationVariables();
}

// --- Settings ---------------------------------------------------------------------------------------

bool CVor_Armix::isHighStrength() const
{
    const CVor_Grade* g = Vor_Grade(m_grade);
    return g && g->highStrengthBends;
}

int CVor_Armix::calcType() const
{
    return m_kind == 1 ? Info_GetGuSteelLenCalType() : Info_GetSteelLenCalType();
}

int CVor_Armix::adjustType(bool forHooks) const
{
    int t = m_kind == 1 ? Info_GetGuSteelLenAdjustType() : Info_GetSteelLenAdjustType();
    // For hooks a high-strength grade drops adjustment type 1 and takes the geometric formula; for
    // bends it keeps type 1, which has its own high-strength lookup.
    if (forHooks && t == 1 && isHighStrength())
        t = 0;
    return t;
}

float CVor_Armix::getWanZheNeiJing(float angle) const
{
    const int a = vorTrunc(angle);
    // Factors set on the bar take precedence over the settings. The limits put 90 degrees in the
    // first case, 135 in the second and 180 in the last.
    if (m_ownFactors) {
        if (angle < 91)
            return m_factorBelow91 * m_dn;
        if (angle < 179)
            return m_factor135 * m_dn;
        return m_factor180 * m_dn;
    }
    if (isHighStrength())
        return float(Info_GetSteelWanHuNeiJingByDN(m_grade, a, m_dn, m_kind != 0 ? 1 : 0) * m_dn);
    const double f = m_kind != 0 ? Info_GetGuSteelWanHuNeiJing(m_grade, a) : Info_GetSteelWanHuNeiJing(m_grade, a);
    return float(f * m_dn);
}

// --- Bends and hooks --------------------------------------------------------------------------------

float CVor_Armix::calculateZhesunLength(float angle, int startKind, int endKind, int outer) const
{
    // The angle is the one between the two sides, so 180 is straight and theta below is the turn
    // of the bar. The result is added to the side lengths, which makes a deduction negative. Truss
    // grades and sides folded back to less than 5 degrees get no correction.
    if (Steel_IsTrussSeries(m_grade) || std::fabs(angle) < 5)
        return 0;
    const float theta = 180 - angle;
    const double h = (180 - angle) * 0.5 / 180 * 3.1415926;
    const bool high = isHighStrength();
    const double D = high ? getWanZheNeiJing(theta) : getWanZheNeiJing(angle);
    const double d = getBarDiameter();
    const int thetaInt = vorTrunc(theta);
    int adjust = adjustType(false);
    double adj = 0;
    if (adjust == 1) {
        if (high)
            adj = d * Info_GetHighStrengthBendAdjustment(m_grade, thetaInt, float(d), m_kind == 1 ? 1 : 0);
        else if (m_kind == 1)
            adj = d * Info_GetGuWanQuTiaoZhengJiangYanData(thetaInt, m_grade);
        else
            adj = d * Info_GetWanQuTiaoZhengJiangYanData(thetaInt, m_grade);
    } else if (adjust == 2) {
        adj = m_kind == 1 ? Info_GetGuWanQuTiaoZhengJiangYanDataDN(thetaInt, float(d))
                          : Info_GetWanQuTiaoZhengJiangYanDataDN(thetaInt, float(d));
    }
    // Next to a connection mark, or with own factors on a high-strength grade, the table value
    // looked up above is dropped and the geometric formula decides.
    if ((high && m_ownFactors) || startKind != 0 || endKind != 0)
        adjust = 0;

    const int ct = calcType();
    if (ct == 0 && (adjust == 1 || adjust == 2)) {
        if (outer)
            return float(adj);
        const double t = (high && theta < 90) ? std::tan(h) : 1.0;
        // Inside dimensions add two diameters to the table value, for example 40 for d = 20.
        // High-strength bends that turn by less than 90 degrees add them multiplied by the tangent
        // of half the turn.
        return float(2 * d * t + adj);
    }
    const double tanFactor = angle > 90 ? std::tan(h) : 1.0;
    if (ct == 0) {
        // A side of any other kind (a connection mark) has no tangent part.
        auto part = [&](int kind) -> double {
            if (kind == 0)
                return (outer ? d + D / 2 : D / 2) * tanFactor;
            if (kind == 1)
                return (d + D) / 2 * tanFactor;
            return 0.0;
        };
        // The arc along the centre line replaces the two tangent lengths contained in the sides.
        // With d = 20, D = 100 and a right angle the arc is 94.25. Inside dimensions take off 50
        // on each side, giving -5.75; outside dimensions take off 70 on each side, giving -45.75.
        return float((d + D) / 2 * 3.1415926 * theta / 180 - part(startKind) - part(endKind));
    }
    // This type leaves out the arc and moves each side to the centre line by half a diameter: a
    // right angle with d = 20 gives -20 for outside dimensions and +20 for inside ones.
    if (ct == 1) {
        auto part = [&](int kind) -> double {
            if (kind == 0)
                return (outer ? d / 2 : -d / 2) * tanFactor;
            return 0.0;
        };
        return float(-part(startKind) - part(endKind));
    }
    // The remaining calculation types add up the sides without any bend correction.
    return 0;
}

// The unrounded addition for one hook, used for the single length. The caller checks that the hook
// exists and that the grade is not a truss grade; getHookLength makes both checks itself.
double CVor_Armix::hookAddition(const CVor_Hook& hook, double scale) const
{
    const int A = hookAngle(hook);
    const double d = getBarDiameter();
    const int adjust = adjustType(true);
    if (adjust == 1) {
        const double v = m_kind == 1 ? Info_GetGuWanGouZengJiaJiangYanData(int(std::trunc(A + 0.5)), m_grade)
                                     : Info_GetWanGouZengJiaJiangYanData(int(std::trunc(A + 0.5)), m_grade);
        // A table value of 75 or more is a length, a smaller one a multiple of the diameter: 6.25
        // with d = 20 gives 125, while 100 stays 100. Inside dimensions then add one more
        // diameter.
        double add = v >= 75 ? v * scale : d * v * scale;
        if (!m_outDim)
            add += d * scale;
        return add;
    }
    if (adjust == 2) {
        const double v = m_kind == 1 ? Info_GetGuWanGouZengJiaJiangYanDataDN(A, float(d))
                                     : Info_GetWanGouZengJiaJiangYanDataDN(A, float(d));
        double add = v * scale;
        if (!m_outDim)
            add += d * scale;
        return add;
    }
    const double D = getWanZheNeiJing(float(A));
    const double dd = calcType() == 2 ? 2 * d : d;
    const double m = m_outDim ? d + D / 2 : D / 2;
    // Straight part plus arc, less the piece already contained in the side. The arc runs on the
    // centre line, or on the outer face when calcType is 2. With d = 10, D = 25, a straight part
    // of 30, 180 degrees and outside dimensions this is 30 + 54.98 - 22.5 = 62.48.
    return (hook.getWhanHouLen(float(d), unsigned(m_kind)) + (dd + D) * A / 360 * 3.14159 - m) * scale;
}

// Has the same terms as hookAddition but cuts to whole numbers on the way, so the two can differ
// slightly. computeGroupLength adds it for the ends of each piece and relies on the 0 for an
// absent hook.
float CVor_Armix::getHookLength(CVor_Hook hook, double scale) const
{
    if (Steel_IsTrussSeries(m_grade) || !hook.m_hook)
        return 0;
    const int A = hookAngle(hook);
    const double d = getBarDiameter();
    const int adjust = adjustType(true);
    long long r = 0;
    if (adjust == 1) {
        const double v = m_kind == 1 ? Info_GetGuWanGouZengJiaJiangYanData(int(std::trunc(A + 0.5)), m_grade)
                                     : Info_GetWanGouZengJiaJiangYanData(int(std::trunc(A + 0.5)), m_grade);
        r = v >= 75 ? vorTruncLL(v * scale) : vorTruncLL(d * v * scale);
        // The fraction is cut a second time after the diameter is added: a value of 6.25 with d =
        // 6.5 gives 40.625, cut to 40, then 46.5, cut to 46, where hookAddition gives 47.125.
        if (!m_outDim)
            r = vorTruncLL(d * scale + double(r));
    } else if (adjust == 2) {
        const double v = m_kind == 1 ? Info_GetGuWanGouZengJiaJiangYanDataDN(A, float(d))
                                     : Info_GetWanGouZengJiaJiangYanDataDN(A, float(d));
        r = vorTruncLL(v * scale);
        if (!m_outDim)
            r = vorTruncLL(d * scale + double(r));
    } else {
        const double D = getWanZheNeiJing(float(A));
        const double dd = calcType() == 2 ? 2 * d : d;
        const double m = m_outDim ? d + D / 2 : D / 2;
        r = vorTruncLL((hook.getWhanHouLen(float(d), unsigned(m_kind)) + (dd + D) * A / 360 * 3.14159 - m) *
                                  scale);
    }
    return float(r);
}

// --- Lengths ----------------------------------------------------------------------------------------

int CVor_Armix::refusesBending(const CVor_ModelRecord& record, const CVor_ShapeValues& shape) const
{
    // Bend factors set on the bar itself lift the grade's refusal.
    if (m_ownFactors)
        return 0;
    const CVor_Grade* g = Vor_Grade(m_grade);
    const VorBendRefusal refusal = g ? g->refusal : VorBendRefusal::None;
    const bool refused = refusal == VorBendRefusal::Always ||
                         (refusal == VorBendRefusal::Above40mm && getBarDiameter() > 40);
    if (!refused)
        return 0;
    if (m_hookLeft.m_hook || m_hookRight.m_hook)
        return 1;
    // Side 0 has no bend before it, so the search starts at 1. Connection marks do not count, and
    // neither does a deviation from straight of up to 0.01 degrees. The shape must have been
    // evaluated already, since its angles are read here.
    for (int i = 1; i < record.m_sides.GetSize(); ++i)
        if (!record.m_sides[i]->isConnect() && std::fabs(180 - shape.sides[size_t(i)].angle) > 0.01)
            return 1;
    return 0;
}

void CVor_Armix::evaluateShape(const CVor_ModelRecord& record, unsigned int which, double scale,
                               CVor_ShapeValues& shape) const
{
    CVor_BarShape bar = barShape();
    bar.diameter = double(m_dn) * scale;
    // A bar whose specification is not settled into its variables yet is evaluated with copies
    // that hold it; its own variables stay as they are.
    std::vector<std::unique_ptr<CVor_Variable>> copies;
    // Holds plain pointers into `copies`, and bar.vars may point to it, so both are declared
    // outside the block and live until evaluate returns.
    CVor_VariableArray specified;
    if (!specificationInLine()) {
        for (int i = 0; i < m_varArray.GetSize(); ++i) {
            copies.push_back(std::make_unique<CVor_Variable>(m_varArray[i]));
            specified.Add(copies.back().get());
        }
        applySpecification(specified);
        bar.vars = &specified;
    }
    record.evaluate(bar, which, true, shape);
}

namespace {

// A word-wise FNV-style hash over the bytes of what a length depends on.
class InputHash
{
public:
    void bytes(const void* p, size_t n)
    {
        const auto* b = static_cast<const unsigned char*>(p);
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            std::memcpy(&w, b + i, 8);
            mix(w);
        }
        // Starting from the length keeps buffers apart that differ only in trailing zero bytes; an
        // empty buffer still mixes in one word.
        uint64_t tail = n;
        for (; i < n; ++i)
            tail = (tail << 8) | b[i];
        mix(tail);
    }
    template <class T>
    void value(const T& v)
    {
        static_assert(std::is_trivially_copyable<T>::value, "hashed by its bytes");
        if constexpr (sizeof(T) <= 8) {
            // One word: the value's bytes and its size.
            uint64_t w = uint64_t(sizeof(T)) << 56;
            // An 8-byte value fills the word, size byte included. The bytes count and not the
            // number, so 0.0 and -0.0 give different keys, which costs a recomputation but no
            // wrong answer.
            std::memcpy(&w, &v, sizeof v);
            mix(w);
        } else {
            bytes(&v, sizeof v);
        }
    }
    void text(const CString& s)
    {
        // The length goes first so that neighbouring strings cannot run together: "ab" and "c"
        // differ from "a" and "bc".
        value(s.GetLength());
        bytes(s.GetString(), size_t(s.GetLength()));
    }
    uint64_t result() const { return m_h; }

private:
    void mix(uint64_t w)
    {
        m_h ^= w;
        m_h *= 1099511628211ull;
        m_h ^= m_h >> 29;
    }

    uint64_t m_h = 1469598103934665603ull;
};

// A setting that begins to influence lengths has to be added both here and in sameCalc. Left out
// of either, it could change while the cached lengths still looked current.
void hashCalc(InputHash& h, const SetrixCalcSettings& c)
{
    h.value(c.lenCalType);
    h.value(c.lenAdjustType);
    h.bytes(c.bendDia, sizeof c.bendDia);
    h.bytes(c.hookStraight, sizeof c.hookStraight);
    h.bytes(c.hookAdd, sizeof c.hookAdd);
    h.bytes(c.bendAdj, sizeof c.bendAdj);
    for (const auto& r : c.hookAddDN) {
        h.value(r.d);
        h.bytes(r.v, sizeof r.v);
    }
    for (const auto& r : c.bendAdjDN) {
        h.value(r.d);
        h.bytes(r.v, sizeof r.v);
    }
    h.value(c.rounding[1].unit);
    h.value(c.rounding[1].method);
}

template <int N>
bool sameRows(const std::vector<SetrixDnRow<N>>& a, const std::vector<SetrixDnRow<N>>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i].d, &b[i].d, sizeof a[i].d) != 0 || std::memcmp(a[i].v, b[i].v, sizeof a[i].v) != 0)
            return false;
    return true;
}

// Whether every value hashCalc reads is bytewise the same in both.
bool sameCalc(const SetrixCalcSettings& a, const SetrixCalcSettings& b)
{
    return a.lenCalType == b.lenCalType && a.lenAdjustType == b.lenAdjustType &&
           std::memcmp(a.bendDia, b.bendDia, sizeof a.bendDia) == 0 &&
           std::memcmp(a.hookStraight, b.hookStraight, sizeof a.hookStraight) == 0 &&
           std::memcmp(a.hookAdd, b.hookAdd, sizeof a.hookAdd) == 0 &&
           std::memcmp(a.bendAdj, b.bendAdj, sizeof a.bendAdj) == 0 && sameRows(a.hookAddDN, b.hookAddDN) &&
           sameRows(a.bendAdjDN, b.bendAdjDN) && a.rounding[1].unit == b.rounding[1].unit &&
           a.rounding[1].method == b.rounding[1].method;
}

// The hash of the length settings of one kind (0 ordinary bars, 1 stirrups). Hashing them costs
// far more than the rest of a bar's key, and they seldom change: the last digest is kept per
// thread with a copy of what it was made from, and a bytewise comparison decides whether it
// still holds.
uint64_t settingsDigest(int kind)
{
    struct Memo
    {
        bool valid = false;
        SetrixCalcSettings calc;
        SetrixHighStrengthBend highStrength;
        uint64_t digest = 0;
    };
    // One slot per kind, so `kind` must be 0 or 1; each thread has its own slots and needs no
    // lock.
    thread_local Memo memo[2];
    const SetrixSettings& settings = Setrix_Settings();
    const SetrixCalcSettings& c = settings.calc[kind];
    const SetrixHighStrengthBend& hs = settings.highStrength;
    Memo& m = memo[kind];
    if (m.valid && sameCalc(m.calc, c) && std::memcmp(m.highStrength.dia500, hs.dia500, sizeof hs.dia500) == 0 &&
        std::memcmp(m.highStrength.dia600, hs.dia600, sizeof hs.dia600) == 0)
        return m.digest;
    InputHash h;
    hashCalc(h, c);
    h.bytes(hs.dia500, sizeof hs.dia500);
    h.bytes(hs.dia600, sizeof hs.dia600);
    m.calc = c;
    m.highStrength = hs;
    m.digest = h.result();
    m.valid = true;
    return m.digest;
}

void hashHook(InputHash& h, const CVor_Hook& k)
{
    h.value(k.m_hook);
    h.value(k.m_ang);
}

} // namespace

// The key must cover whatever computeLength and computeGroupLength read, directly or through the
// methods they call. An input left out would keep an old length alive after that input changed.
uint64_t CVor_Armix::lengthInputsHash(const CVor_ModelRecord* record, unsigned int which, double scale) const
{
    InputHash h;
    h.value(record);
    h.value(which);
    h.value(scale);
    h.value(m_dn);
    h.value(m_grade);
    h.value(m_kind);
    h.value(m_outDim);
    h.value(m_multiVal);
    h.value(m_ownFactors);
    h.value(m_factorBelow91);
    h.value(m_factor135);
    h.value(m_factor180);
    h.value(m_mirror);
    h.value(m_recordId.mainId);
    h.value(m_recordId.subId);
    hashHook(h, m_hookLeft);
    hashHook(h, m_hookRight);
    h.value(m_midConnect.m_style);
    for (int i = 0; i < m_varArray.GetSize(); ++i) {
        const CVor_Variable* v = m_varArray[i];
        h.text(v->m_text);
        h.value(v->m_varType);
        h.value(v->m_value);
        h.value(v->m_valueE);
        h.value(v->m_valueD);
        h.text(v->m_formula);
    }
    // The address hashed above identifies the record but not its contents. Sides and variables
    // edited in place must change the key as well.
    if (record) {
        for (int i = 0; i < record->m_sides.GetSize(); ++i) {
            const CVor_Side* s = record->m_sides[i];
            h.value(s->m_type);
            h.value(s->m_markKind);
            h.text(s->m_lengthFormula);
            h.text(s->m_angleFormula);
            h.text(s->m_markText);
        }
        for (int i = 0; i < record->m_vars.GetSize(); ++i) {
            const CVor_Variable* v = record->m_vars[i];
            h.text(v->m_text);
            h.value(v->m_varType);
            h.text(v->m_formula);
            // What the shape gives a variable the bar lacks.
            const double values[3] = {v->m_value, v->m_valueE, v->m_valueD};
            h.bytes(values, sizeof values);
        }
        h.value(record->m_leftHook.m_hook);
    }
    h.value(settingsDigest(m_kind == 1 ? 1 : 0));
    return h.result();
}

CVor_Armix::LengthCaches& CVor_Armix::caches() const
{
    if (!m_caches)
        m_caches = std::make_unique<LengthCaches>();
    return *m_caches;
}

CVor_Armix::LengthResult CVor_Armix::lengthResult(unsigned int which, double scale) const
{
    const CVor_ModelRecord* record = currentRecord();
    // The values 1 and 2 of `which` have slots of their own and all others share slot 0. `which`
    // is also part of the key, so sharing a slot cannot mix up answers.
    LengthCache& c = caches().length[which == 1 ? 1 : which == 2 ? 2 : 0];
    const uint64_t key = lengthInputsHash(record, which, scale);
    if (c.valid && c.key == key && c.scale == scale)
        return LengthResult{c.result, c.refused, c.zheshu};
    const LengthResult r = computeLength(record, which, scale);
    c.key = key;
    c.scale = scale;
    c.valid = true;
    c.result = r.length;
    c.refused = r.refused;
    c.zheshu = r.zheshu;
    return r;
}

float CVor_Armix::calculateLength(unsigned int which, double scale) const
{
    return lengthResult(which, scale).length;
}

int CVor_Armix::isRefused() const
{
    return lengthResult(0, 1.0).refused;
}

CVor_Armix::LengthResult CVor_Armix::computeLength(const CVor_ModelRecord* record, unsigned int which,
                                                   double scale) const
{
    ++g_lengthEvaluations;
    LengthResult out;
    if (!record)
        return out;
    // Set before the other early returns, so a refused bar or a shape without sides still reports
    // its count. Without a record the default stays, and settleComputedValues takes over only
    // values from 0 up.
    out.zheshu = record->getSideArraySize() + (m_hookLeft.m_hook ? 1 : 0) + (m_hookRight.m_hook ? 1 : 0);
    // The sides' angles decide the refusal: evaluate them first.
    thread_local CVor_ShapeValues shape;
    // `shape` is kept per thread between calls and holds the previous bar's values until this call
    // fills it.
    evaluateShape(*record, which, scale, shape);
    if (refusesBending(*record, shape)) {
        // A manual length is the user's entry: it stays, and the bar is marked.
        out.refused = 1;
        return out;
    }
    const int n = record->m_sides.GetSize();
    if (n == 0)
        return out;
    double len = shape.sides[0].length;
    for (int i = 1; i < n; ++i) {
        const CVor_Side* s = record->m_sides[i];
        const CVor_Side* p = record->m_sides[i - 1];
        if (s->isConnect())
            continue;
        const CVor_ShapeValues::Side& v = shape.sides[size_t(i)];
        len += v.length;
        // Past a connection mark the bar starts anew: no bend to deduct.
        if (!p->isConnect())
            len += double(calculateZhesunLength(float(v.angle), p->m_type, s->m_type, m_outDim)) * scale;
    }
    // The hooks are added once for the whole bar, even when connection marks divide it; the group
    // length adds them piece by piece.
    if (!Steel_IsTrussSeries(m_grade)) {
        if (m_hookLeft.m_hook)
            len += hookAddition(m_hookLeft, scale);
        if (m_hookRight.m_hook)
            len += hookAddition(m_hookRight, scale);
    }
    if (!usableLength(len))
        return out;
    // Rounds to the nearest whole number first, 1234.5 to 1235, and then applies the rounding of
    // the settings library.
    out.length = float(Info_GetSteelDataEnd(int(std::trunc(len + 0.5)), m_kind, 1));
    return out;
}

float CVor_Armix::calculateGroupLength(CArray<float, float>& lengths, CArray<int, int>& counts, unsigned int which,
                                       double scale) const
{
    const CVor_ModelRecord* record = currentRecord();
    GroupCache& c = caches().group[which == 1 ? 1 : which == 2 ? 2 : 0];
    const uint64_t key = lengthInputsHash(record, which, scale);
    if (c.valid && c.key == key && c.scale == scale) {
        // The arrays are appended to, not cleared, so a cached answer adds its pieces just as a
        // computation would.
        for (float v : c.lengths)
            lengths.Add(v);
        for (int v : c.counts)
            counts.Add(v);
        return c.result;
    }
    // The caller's arrays may already hold other entries. Remembering where this bar's pieces
    // begin keeps those out of the cache.
    const int firstLength = lengths.GetSize();
    const int firstCount = counts.GetSize();
    const float result = computeGroupLength(record, lengths, counts, which, scale);
    c.key = key;
    c.scale = scale;
    c.valid = true;
    c.lengths.assign(lengths.GetData() + firstLength, lengths.GetData() + lengths.GetSize());
    c.counts.assign(counts.GetData() + firstCount, counts.GetData() + counts.GetSize());
    c.result = result;
    return result;
}

float CVor_Armix::computeGroupLength(const CVor_ModelRecord* record, CArray<float, float>& lengths,
                                     CArray<int, int>& counts, unsigned int which, double scale) const
{
    ++g_lengthEvaluations;
    // No record, a refusal or a shape without sides yields one piece of length 0 with count 1, so
    // both arrays still grow by the same number of entries.
    auto single0 = [&]() {
        lengths.Add(0.0f);
        counts.Add(1);
        return 0.0f;
    };
    if (!record)
        return single0();
    thread_local CVor_ShapeValues shape;
    evaluateShape(*record, which, scale, shape);
    if (refusesBending(*record, shape))
        return single0();
    const int n = record->m_sides.GetSize();
    if (n == 0)
        return single0();
    bool failed = false;
    auto round = [&](double v) -> float {
        if (!usableLength(v)) {
            failed = true;
            return 0.0f;
        }
        return float(Info_GetSteelDataEnd(int(std::trunc(v + 0.5)), m_kind, 1));
    };
    const int first = lengths.GetSize();
    double len = shape.sides[0].length;
    if (!record->m_sides[0]->isConnect())
        len += getHookLength(m_hookLeft, scale);
    // The first piece counts once. Each connection mark closes the piece before it and supplies in
    // markValue the count of the piece after it, so lengths and counts stay paired even though
    // they are added at different moments.
    counts.Add(1);
    for (int i = 1; i < n; ++i) {
        const CVor_Side* s = record->m_sides[i];
        const CVor_Side* p = record->m_sides[i - 1];
        const CVor_ShapeValues::Side& v = shape.sides[size_t(i)];
        if (s->isConnect()) {
            // A mark of a kind below 2 gives the piece before it the right hook and the piece
            // after it the left one; other kinds add no hooks at the division.
            if (s->m_markKind < 2)
                len += getHookLength(m_hookRight, scale);
            lengths.Add(round(len));
            counts.Add(v.markValue);
            len = 0;
        } else {
            len += v.length;
            if (p->isConnect()) {
                if (p->m_markKind < 2)
                    len += getHookLength(m_hookLeft, scale);
            } else {
                len += double(calculateZhesunLength(float(v.angle), p->m_type, s->m_type, m_outDim)) * scale;
            }
        }
    }
    if (!record->m_sides[n - 1]->isConnect())
        len += getHookLength(m_hookRight, scale);
    lengths.Add(round(len));
    if (failed) {
        // A piece without a usable length makes the whole bar a failure.
        for (int i = first; i < lengths.GetSize(); ++i)
            lengths[i] = 0;
        return 0;
    }
    double sum = 0;
    // The pieces are rounded before they are multiplied. Pieces of 1000 and 500 with a mark value
    // of 3 give 1 * 1000 + 3 * 500 = 2500.
    for (int i = first; i < lengths.GetSize() && i < counts.GetSize(); ++i)
        sum += double(counts[i]) * lengths[i];
    return float(sum);
}

float CVor_Armix::getLength(unsigned int which, double scale) const
{
    if (!m_autoLength) {
        // A typed length stays what the user typed, but a bar that may not be bent as drawn has
        // no length (and so no weight) while it is refused.
        return lengthResult(which, scale).refused ? 0.0f : m_length;
    }
    CArray<float, float> lengths;
    CArray<int, int> counts;
    return calculateGroupLength(lengths, counts, which, scale);
}

float CVor_Armix::typedLength() const
{
    return lengthResult(0, 1.0).refused ? 0.0f : m_length;
}

int CVor_Armix::getZheshu() const
{
    // An already resolved record is preferred; the lookup runs only when there is none.
    const CVor_ModelRecord* r = m_record ? m_record : currentRecord();
    if (!r)
        return 0;
    return r->getSideArraySize() + (m_hookLeft.m_hook ? 1 : 0) + (m_hookRight.m_hook ? 1 : 0);
}

void CVor_Armix::settleComputedValues(double shapeScale)
{
    m_record = getRecord();
    CVor_ModelRecord* record = m_record;
    if (record) {
        // The shape's types and formulas come first and the specification after them, because the
        // refresh may replace the formula of H that ties it to d. Both must be done before the
        // length is computed.
        refreshVarArrayFromRecord(record);
        syncSpecificationVariables();
    }
    const LengthResult r = lengthResult(0, 1.0);
    m_refused = r.refused;
    if (r.zheshu >= 0)
        m_zheshu = r.zheshu;
    // This is the single length, which operator< and sameBar work with, and not the sum over
    // pieces that getLength returns. A typed length is left as it is.
    if (m_autoLength)
        m_length = r.length;
    if (record && record == m_ownRecord) {
        // The bar's own copy of its shape is stored with it and carries its values; no other bar
        // reads it.
        record->SetVarValue(&m_varArray);
        record->setDiaVal(double(m_dn) * shapeScale);
        record->calculateSideLen(0);
        record->setDN(getBarDiameter());
    }
}

// --- Merging and order ------------------------------------------------------------------------------

namespace {

bool endsMatch(const CVor_Connect& mine, const CVor_Connect& theirs)
{
    // Styles below 2 are interchangeable; from 2 on the connections are compared in detail.
    if (mine.m_style < 2)
        return theirs.m_style <= 1;
    return mine.compareReal(theirs);
}

} // namespace

int CVor_Armix::compareDuanTou(CVor_Armix* other)
{
    if (!other)
        return 0;
    return m_hookLeft == other->m_hookLeft && m_hookRight == other->m_hookRight &&
                   endsMatch(m_lConnect, other->m_lConnect) && endsMatch(m_rConnect, other->m_rConnect)
               ? 1
               : 0;
}

int CVor_Armix::compareDuanTouR(CVor_Armix* other)
{
    if (!other)
        return 0;
    // The crosswise counterpart of compareDuanTou: left is held against right, as if the other bar
    // were turned end for end.
    return m_hookLeft == other->m_hookRight && m_hookRight == other->m_hookLeft &&
                   endsMatch(m_lConnect, other->m_rConnect) && endsMatch(m_rConnect, other->m_lConnect)
               ? 1
               : 0;
}

int CVor_Armix::isSame(CVor_Armix* other)
{
    if (!other)
        return 0;
    // The comparison reads the bars' variables as their shapes and specifications make them: bars
    // not settled yet are compared as settled copies.
    if (!variablesInLine(currentRecord()) || !other->variablesInLine(other->currentRecord())) {
        // Both bars are copied even when only one is out of line, so the comparison changes
        // neither. The refresh precedes the sync for the same reason as in settleComputedValues.
        CVor_Armix mine(*this), theirs(*other);
        for (CVor_Armix* c : {&mine, &theirs}) {
            if (CVor_ModelRecord* r = c->getRecord())
                c->refreshVarArrayFromRecord(r);
            c->syncSpecificationVariables();
        }
        return mine.sameBar(theirs);
    }
    return sameBar(*other);
}

int CVor_Armix::sameBar(const CVor_Armix& other) const
{
    const LengthResult a = lengthResult(0, 1);
    const LengthResult b = other.lengthResult(0, 1);
    // A refused bar counts with length 0, as every table shows it.
    const float lenA = m_autoLength ? a.length : (a.refused ? 0.0f : m_length);
    const float lenB = other.m_autoLength ? b.length : (b.refused ? 0.0f : other.m_length);
    if (m_grade != other.m_grade || m_dn != other.m_dn || m_steelType != other.m_steelType)
        return 0;
    if (m_steelType == 2) {
        // For this kind neither shape, hooks nor connections are compared. Truss grades are
        // settled by the specification and the length, other grades also by the three m_hengjia
        // measures.
        if (!Steel_IsTrussSeries(m_grade) &&
            (m_hengjia.m_first != other.m_hengjia.m_first || m_hengjia.m_second != other.m_hengjia.m_second ||
             m_hengjia.m_height != other.m_hengjia.m_height))
            return 0;
        return std::fabs(lenA - lenB) <= 0.1f ? 1 : 0;
    }
    if (m_actualMeasure != other.m_actualMeasure || m_multiVal != other.m_multiVal)
        return 0;
    if (m_multiVal && m_multiGroup != other.m_multiGroup)
        return 0;
    if (m_process != other.m_process)
        return 0;
    if (std::fabs(lenA - lenB) > 0.1f)
        return 0;
    // Bars with varying lengths must also agree in the length for `which` 1, as the comparison
    // above covers only 0.
    if (m_multiVal && calculateLength(1, 1) != other.calculateLength(1, 1))
        return 0;
    CVor_ModelRecord* record = currentRecord();
    CVor_ModelRecord* otherRecord = other.currentRecord();
    if (!record || !otherRecord)
        return 0;
    auto* self = const_cast<CVor_Armix*>(this);
    auto* peer = const_cast<CVor_Armix*>(&other);
    // Either order of the values is enough here; the geometry and the ends decide below which
    // direction really matches.
    if (record == otherRecord && !self->isSameVar(peer, 1) && !self->isSameVar(peer, 0))
        return 0;
    // The geometries as each bar's values make them. Bars of one shape with the same values (in
    // either order) are one geometry: the same forward, and reversed when the shape reads the
    // same from its end.
    thread_local CVor_ShapeValues mine, theirs;
    const bool oneShape = record == otherRecord;
    int f = 1;
    if (!oneShape) {
        evaluateShape(*record, 0, 1, mine);
        other.evaluateShape(*otherRecord, 0, 1, theirs);
        f = record->CompareReal(*otherRecord, mine, theirs);
    }
    if (f && self->compareDuanTou(peer))
        return 1;
    // With a shared record `mine` has not been filled yet and may still hold the values of an
    // earlier comparison.
    if (oneShape)
        evaluateShape(*record, 0, 1, mine);
    const int r = record->CompareRealReverse(*otherRecord, mine, oneShape ? mine : theirs);
    if (!r)
        return 0;
    // A geometry that matches in reverse needs its ends compared crosswise too.
    return self->compareDuanTouR(peer);
}

bool CVor_Armix::operator<(const CVor_Armix& other) const
{
    // Puts the larger count first and ignores all other fields, so bars with equal counts are
    // equivalent.
    if (m_sort & 0x20)
        return m_zheshu > other.m_zheshu;
    if (m_sort & 4) {
        if (m_dn != other.m_dn)
            return m_dn < other.m_dn;
        // Compared as unsigned, so a negative code ranks above all the positive ones.
        if (m_grade != other.m_grade)
            return unsigned(m_grade) < unsigned(other.m_grade);
        if (m_steelType != other.m_steelType)
            return unsigned(m_steelType) < unsigned(other.m_steelType);
    } else {
        if (m_dn != other.m_dn)
            return m_dn > other.m_dn;
        if (m_grade != other.m_grade)
            return unsigned(m_grade) > unsigned(other.m_grade);
        if (m_steelType != other.m_steelType)
            return unsigned(m_steelType) > unsigned(other.m_steelType);
    }
    if (m_sort & 1) {
        // Reads the stored length, so an automatic length must have been settled before sorting.
        if (m_length != other.m_length)
            return m_length < other.m_length;
    } else if (m_sort & 2) {
        if (m_length != other.m_length)
            return m_length > other.m_length;
    }
    // The last criterion is ascending whatever the flags say.
    return m_recordId < other.m_recordId;
}

// --- Typed specification ----------------------------------------------------------------------------

namespace {
// The forms a specification may be typed in, with examples.
struct InputForm
{
    const char* what;
    std::vector<const char*> examples;
};
// One list feeds both the examples and the error message, so a form added here appears in both.
const std::vector<InputForm>& inputForms()
{
    static const std::vector<InputForm> forms = {
        {"直径", {"20", "6.5"}},
        {"级别字母加直径", {"A8", "c20", "E25"}},
        {"级别数字加直径", {"420", "4/20", "4E25"}},
        {"牌号加直径", {"HRB400/20", "HRB400E 25", "HPB300/8"}},
        {"桁架型号", {"B80", "D240"}},
    };
    return forms;
}
} // namespace

const std::vector<CString>& Steel_InputExamples()
{
    static const std::vector<CString> all = [] {
        std::vector<CString> out;
        for (const InputForm& f : inputForms())
            for (const char* e : f.examples)
                out.emplace_back(e);
        return out;
    }();
    return all;
}

CString Steel_BadInputMessage(const CString& text)
{
    CString msg;
    msg.Format("无法识别钢筋规格“%s”。可以这样输入：", text.GetString());
    const std::vector<InputForm>& forms = inputForms();
    for (size_t i = 0; i < forms.size(); ++i) {
        msg += forms[i].what;
        msg += "（如 ";
        for (size_t k = 0; k < forms[i].examples.size(); ++k) {
            if (k > 0)
                msg += "、";
            msg += forms[i].examples[k];
        }
        msg += i + 1 < forms.size() ? "）；" : "）。";
    }
    return msg;
}

// Returns 1 when the text was applied. Each return of 0 comes before the first change to `bar`,
// and callers can rely on the bar being as it was.
int Steel_ApplyInput(CString text, CVor_Armix& bar, int defaultGrade)
{
    int grade = 0;
    float d = 0;
    if (!Steel_ParseInput(text, grade, d))
        return 0;
    if (Steel_IsTrussSeries(grade)) {
        if (!std::isfinite(d) || !findTrussRow(grade, d))
            return 0;
        const CString L("L"), H("H");
        // A bar that already has the truss shape with L and H keeps them and only gets the new
        // specification.
        const bool ready = bar.getRecordId() == kTrussShape && bar.m_record && bar.getVar(L) && bar.getVar(H);
        if (!ready) {
            // Work on a copy so that a refusal leaves the bar as it was.
            CVor_Armix scratch;
            scratch.setRecordId(kTrussShape);
            scratch.syncSpecificationVariables();
            // The scratch bar shows whether the truss shape can be resolved with both variables
            // before any work is done for the real bar.
            if (!scratch.m_record || !scratch.getVar(L) || !scratch.getVar(H))
                return 0;
            CVor_Armix work(bar);
            // The copy constructor leaves this number out, but bar.set below takes it from `work`;
            // without this line the bar would lose it.
            work.m_liaopaiNum = bar.m_liaopaiNum;
            // The old L with both values and its formula is saved before the shape changes, so the
            // bar keeps its length variable. A bar without L starts from 0 and an empty formula.
            const CVor_Variable* oldL = work.getVar(L);
            const double value = oldL ? oldL->m_value : 0;
            const double valueE = oldL ? oldL->m_valueE : 0;
            const CString formula = oldL ? oldL->m_formula : CString();
            work.setRecordId(kTrussShape);
            work.m_hookLeft.m_hook = 0;
            work.m_hookRight.m_hook = 0;
            work.setVarValue(L, value);
            work.setVarValueE(L, valueE);
            CVor_Variable* newL = work.getVar(L);
            if (!newL)
                return 0;
            newL->m_formula = formula;
            bar.set(&work);
        }
        bar.setSteel(grade, d, 2);
        bar.m_hengjia.m_height = int(d);
        return 1;
    }
    // A truss bar's m_dn is a truss size and cannot serve as an ordinary diameter, so leaving the
    // truss grades requires a typed one.
    if (Steel_IsTrussSeries(bar.m_grade) && d <= 0)
        return 0;
    int g;
    // The typed grade wins, then the bar's own, then the default, each only if usable; the
    // diameter decides last. Typing only 25 on an ordinary bar therefore keeps its grade.
    if (grade > 0)
        g = grade;
    else if (Steel_isValidGrade(bar.m_grade) && !Steel_IsTrussSeries(bar.m_grade))
        g = bar.m_grade;
    else if (Steel_isValidGrade(defaultGrade) && !Steel_IsTrussSeries(defaultGrade))
        g = defaultGrade;
    else
        g = Info_getSteelGrade(d);
    // A grade typed without a diameter keeps the bar's present one.
    float dn = bar.m_dn;
    if (d > 0) {
        if (!Info_isValidDN(d))
            return 0;
        dn = d;
    }
    // Catches an unusable grade from any of the branches above before the bar is touched.
    if (!Steel_isValidGrade(g) || Steel_IsTrussSeries(g))
        return 0;
    int type = bar.m_steelType;
    if (Steel_IsTrussSeries(bar.m_grade)) {
        type = 0;
        // The truss shape goes with the truss grade, so its id is cleared; a bar with a different
        // shape keeps that shape.
        if (bar.getRecordId() == kTrussShape) {
            bar.m_recordId.setNull();
            bar.m_steelGroup = 0;
            bar.m_kind = 0;
        }
    }
    bar.setSteel(g, dn, type);
    return 1;
}
