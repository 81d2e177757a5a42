#include "formula.h"

#include "numtext.h"
#include "prompts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr unsigned char kRefBase = 130;
constexpr int kLastOperandSlot = 124;  // numbers and variables
constexpr int kLastSlot = 125;         // intermediate results; byte 255

constexpr double kPi = 3.1415926;

enum Func { Sin, Cos, Tan, Ctn, Asin, Acos, Atan, Actn, Square, Sqrt, Int, FuncCount };

// Token byte of each function, in the order Val reduces them.
constexpr unsigned char kToken[FuncCount] = {125, 126, 127, 33, 34, 35, 36, 64, 123, 124, 39};

// Names are replaced in this order, so that sin does not eat the tail of asin.
struct NameToken
{
    const char* name;
    Func func;
};
constexpr NameToken kNames[] = {
    {"asin", Asin}, {"acos", Acos}, {"atan", Atan}, {"actn", Actn}, {"sin", Sin},   {"cos", Cos},
    {"tan", Tan},   {"ctn", Ctn},   {"square", Square}, {"sqrt", Sqrt}, {"int", Int},
};

const char* const kFuncWarning[FuncCount] = {
    "警告：三角函数“sin”操作符后面没有变量参与运算!",
    "警告：三角函数“cos”操作符后面没有变量参与运算!",
    "警告：“tan”操作符后面没有变量参与运算!",
    "警告：“ctn”操作符后面没有变量参与运算!",
    "警告：“asin”操作符后面没有变量参与运算!",
    "警告：“acos”操作符后面没有变量参与运算!",
    "警告：“atan”操作符后面没有变量参与运算!",
    "警告：“actn”操作符后面没有变量参与运算!",
    "警告：“square”操作符后面没有变量参与运算!",
    "警告：开方函数“sqrt”操作符后面没有变量参与运算!",
    "警告：开方函数“int”操作符后面没有变量参与运算!",
};

const char* const kReservedWarning = "警告：计算式含有保留运算符，！";
const char* const kTooMany = "警告：计算式变量和数字总数超过125个！";
const char* const kBrackets = "警告：括号不匹配";

// The evaluator cuts a text before these; the check refuses a text holding any of them, and '_'
// as well. A '~' the check let through would be cut away by the evaluator, so it is refused too.
const char* const kEvalCut = "{|}~!\"#$@";
const char* const kCheckReserved = "{|}~_!\"#$@";

bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

void replaceAll(std::string& s, const std::string& what, char with)
{
    if (what.empty())
        return;
    std::string out;
    out.reserve(s.size());
    size_t from = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, from)) {
        out.append(s, from, p - from);
        out += with;
        from = p + what.size();
    }
    if (from == 0)
        return;
    out.append(s, from, std::string::npos);
    s.swap(out);
}

void replaceAll(std::string& s, const char* what, char with)
{
    if (s.find(what) != std::string::npos)
        replaceAll(s, std::string(what), with);
}

// atof of a run of digits and dots: the longest leading digits[.digits] ("1.5.2" is 1.5, "." is 0).
double runValue(const char* p, size_t n)
{
    size_t e = 0;
    while (e < n && isDigit(p[e]))
        ++e;
    if (e < n && p[e] == '.') {
        ++e;
        while (e < n && isDigit(p[e]))
            ++e;
    }
    if (e == 0 || (e == 1 && p[0] == '.'))
        return 0;
    double v = 0;
    if (std::from_chars(p, p + e, v).ec == std::errc::result_out_of_range)
        v = Vor_strtod(std::string(p, e).c_str());  // as atof: infinity or a tiny value
    return v;
}

double apply(Func f, double x, bool& ok)
{
    ok = true;
    switch (f) {
    case Sin: return std::sin(x * kPi / 180);
    case Cos: return std::cos(x * kPi / 180);
    case Tan: return std::tan(x * kPi / 180);
    case Ctn: return 1 / std::tan(x * kPi / 180);
    case Asin: return std::asin(x) * 180 / kPi;
    case Acos: return std::acos(x) * 180 / kPi;
    case Atan: return std::atan(x) * 180 / kPi;
    case Actn: return std::atan(0.1 * x) * 180 / kPi;
    case Square: return x * x;
    case Sqrt: return std::sqrt(x);
    case Int:
        // Truncation toward zero; a value that is not a number has no integer part.
        if (!std::isfinite(x)) {
            ok = false;
            return 0;
        }
        return std::trunc(x);
    default: break;
    }
    ok = false;
    return 0;
}

} // namespace

void CVor_FormulaVarList::add(const CString& name, double value, double valueE, double valueD)
{
    m_entries.push_back(Entry{name, value, valueE, valueD});
}

bool CVor_FormulaVarList::lookup(const char* name, int length, int selector, double& value) const
{
    for (const Entry& e : m_entries) {
        if (e.name.GetLength() == length && std::memcmp(e.name.GetString(), name, size_t(length)) == 0) {
            value = CVor_Formula::selectValue(e.value, e.valueE, e.valueD, selector);
            return true;
        }
    }
    return false;
}

double CVor_Formula::selectValue(double value, double valueE, double valueD, int selector)
{
    if (selector == 1)
        return valueE;
    if (selector == 2)
        return value + valueD;
    return value;
}

bool CVor_Formula::isRef(unsigned char b) const
{
    return b >= kRefBase && size_t(b - kRefBase) < m_values.size();
}

// Puts a value into the next slot; 0 when the slot would lie beyond lastSlot.
int CVor_Formula::push(double v, int lastSlot)
{
    const int slot = int(m_values.size());
    if (slot > lastSlot) {
        m_full = true;
        return 0;
    }
    m_values.push_back(v);
    m_count = int(m_values.size());
    return kRefBase + slot;
}

double CVor_Formula::FormulaValue(CString text, const CVor_FormulaVariables& variables, int selector)
{
    double result = 0;
    if (!run(text.str(), variables, selector, Evaluate, nullptr, result))
        return 0;
    return result;
}

int CVor_Formula::checkFormula(CString text, const CVor_FormulaVariables& variables, CString& message)
{
    double result = 0;
    return run(text.str(), variables, 0, Check, &message, result);
}

int CVor_Formula::run(std::string s, const CVor_FormulaVariables& variables, int selector, Mode mode,
                      CString* message, double& result)
{
    // Only what stands before an '=' counts (a text beginning with '=' stays whole).
    const size_t eq = s.find('=');
    if (eq != std::string::npos && eq > 0)
        s.resize(eq);

    if (mode == Check) {
        if (s.find_first_of(kCheckReserved) != std::string::npos) {
            AfxMessageBox(kReservedWarning, MB_OK);
            return 0;
        }
    } else {
        const size_t cut = s.find_first_of(kEvalCut);
        if (cut != std::string::npos)
            s.resize(cut);
    }

    // Bytes of Chinese characters would read as slot references: such a text is not a formula.
    for (unsigned char c : s) {
        if (c >= 0x80) {
            AfxMessageBox(kReservedWarning, MB_OK);
            return 0;
        }
    }

    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    for (const NameToken& n : kNames)
        replaceAll(s, n.name, char(kToken[n.func]));

    m_values.clear();
    m_count = 0;
    m_full = false;

    // Variables: a letter starts a name that runs on over letters, digits and '_'.
    for (;;) {
        size_t b = 0;
        while (b < s.size() && !isLetter(s[b]))
            ++b;
        if (b == s.size())
            break;
        size_t e = b + 1;
        while (e < s.size() && (isLetter(s[e]) || isDigit(s[e]) || s[e] == '_'))
            ++e;
        double v = 0;
        if (!variables.lookup(s.data() + b, int(e - b), selector, v)) {
            if (message)
                *message = CString("警告：变量") + CString(s.data() + b, int(e - b)) + "没有定义！";
            return 0;
        }
        const int ref = push(v, kLastOperandSlot);
        if (!ref) {
            if (message)
                *message = kTooMany;
            return 0;
        }
        s.replace(b, e - b, 1, char(ref));
    }

    // Numbers: a digit or '.' starts a run over digits and dots.
    for (;;) {
        size_t b = 0;
        while (b < s.size() && !isDigit(s[b]) && s[b] != '.')
            ++b;
        if (b == s.size())
            break;
        size_t e = b + 1;
        while (e < s.size() && (isDigit(s[e]) || s[e] == '.'))
            ++e;
        const int ref = push(runValue(s.data() + b, e - b), kLastOperandSlot);
        if (!ref) {
            if (message)
                *message = kTooMany;
            return 0;
        }
        s.replace(b, e - b, 1, char(ref));
    }

    // Groups: innermost and leftmost first.
    for (size_t close = s.find(')'); close != std::string::npos; close = s.find(')')) {
        const size_t open = close == 0 ? std::string::npos : s.rfind('(', close - 1);
        if (open == std::string::npos) {
            if (message)
                *message = kBrackets;
            return 0;
        }
        std::string inner = s.substr(open + 1, close - open - 1);
        const unsigned char ref = reduce(inner);
        if (!ref) {
            if (message && m_full)
                *message = kTooMany;
            return 0;
        }
        replaceAll(s, s.substr(open, close - open + 1), char(ref));
    }

    const unsigned char ref = reduce(s);
    if (!ref) {
        if (message && m_full)
            *message = kTooMany;
        return 0;
    }
    const double v = m_values[ref - kRefBase];
    // Callers turn results into counts and lengths: a value that is no number is a failure.
    if (!std::isfinite(v))
        return 0;
    result = v;
    return 1;
}

unsigned char CVor_Formula::Val(CString text)
{
    std::string s = text.str();
    return reduce(s);
}

unsigned char CVor_Formula::reduce(std::string& s)
{
    // Every byte from 128 on must name a slot that exists.
    for (unsigned char c : s) {
        if (c >= 0x80 && !isRef(c))
            return 0;
    }

    for (int f = 0; f < FuncCount; ++f) {
        const char token = char(kToken[f]);
        for (size_t p = s.find(token); p != std::string::npos; p = s.find(token)) {
            if (p + 1 >= s.size() || !isRef(s[p + 1])) {
                AfxMessageBox(kFuncWarning[f], MB_OK);
                return 0;
            }
            bool ok = true;
            const double v = apply(Func(f), m_values[(unsigned char)s[p + 1] - kRefBase], ok);
            if (!ok)
                return 0;
            const int ref = push(v, kLastSlot);
            if (!ref)
                return 0;
            replaceAll(s, s.substr(p, 2), char(ref));
        }
    }

    for (;;) {
        const size_t pm = s.find('*');
        const size_t pd = s.find('/');
        if (pm == std::string::npos && pd == std::string::npos)
            break;
        const size_t p = pm < pd ? pm : pd;
        // An operator needs a slot on both sides: not at the start, not at the end, not beside
        // another operator.
        if (p == 0 || p + 1 >= s.size() || !isRef(s[p - 1]) || !isRef(s[p + 1]))
            return 0;
        const double a = m_values[(unsigned char)s[p - 1] - kRefBase];
        const double b = m_values[(unsigned char)s[p + 1] - kRefBase];
        const double v = s[p] == '*' ? a * b : (b == 0 ? 0 : a / b);
        const int ref = push(v, kLastSlot);
        if (!ref)
            return 0;
        replaceAll(s, s.substr(p - 1, 3), char(ref));
    }

    double sign = 1;
    double sum = 0;
    for (unsigned char c : s) {
        if (c == '-')
            sign = -1;
        else if (c == '+')
            sign = 1;
        else if (isRef(c))
            sum += sign * m_values[c - kRefBase];
    }
    const int ref = push(sum, kLastSlot);
    return (unsigned char)ref;
}

double formulaString(CString text)
{
    CVor_Formula f;
    CVor_FormulaVarList none;
    return f.FormulaValue(text, none, 0);
}
