// The formula language: results, warnings and the refusals of broken texts.
#include "formula.h"

#include "promptrecorder.h"
#include "variable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const char* const kNoBox = "";

// Warnings of the functions that have no operand after them.
const char* const kSinWarn = "警告：三角函数“sin”操作符后面没有变量参与运算!";
const char* const kSquareWarn = "警告：“square”操作符后面没有变量参与运算!";
const char* const kIntWarn = "警告：开方函数“int”操作符后面没有变量参与运算!";
const char* const kReserved = "警告：计算式含有保留运算符，！";
const char* const kTooMany = "警告：计算式变量和数字总数超过125个！";
const char* const kBrackets = "警告：括号不匹配";

CVor_FormulaVarList vars()
{
    CVor_FormulaVarList v;
    v.add("a", 5);
    v.add("b", 3);
    v.add("L", 3000, 3600, 200);
    v.add("L1", 100);
    v.add("H", 250);
    v.add("cost", 7);
    return v;
}

// n numbers joined by '+': 1+2+...+n
std::string sumOf(int n)
{
    std::string s;
    for (int i = 1; i <= n; ++i) {
        if (i > 1)
            s += '+';
        s += std::to_string(i);
    }
    return s;
}

struct EvalCase
{
    std::string text;
    double expected;
    const char* box; // the one warning shown, or none
};

class FormulaEval : public ::testing::TestWithParam<EvalCase> {};

TEST_P(FormulaEval, ValueAndWarning)
{
    const EvalCase& c = GetParam();
    PromptRecorder rec;
    CVor_Formula f;
    const double v = f.FormulaValue(CString(c.text.c_str()), vars(), 0);
    EXPECT_NEAR(v, c.expected, 1e-6) << c.text;
    if (*c.box) {
        ASSERT_EQ(rec.prompts().size(), 1u) << c.text;
        EXPECT_EQ(rec.prompts()[0].kind, PromptRecorder::MessagePrompt);
        EXPECT_EQ(rec.prompts()[0].text, c.box) << c.text;
        EXPECT_EQ(rec.prompts()[0].type, MB_OK);
    } else {
        EXPECT_TRUE(rec.prompts().empty()) << c.text;
    }
}

const double kPi = 3.1415926;

INSTANTIATE_TEST_SUITE_P(
    Cases, FormulaEval,
    ::testing::Values(
        // empty texts, precedence, division
        EvalCase{"", 0, kNoBox}, EvalCase{"   ", 0, kNoBox}, EvalCase{"2*3+1", 7, kNoBox},
        EvalCase{"2+3*4", 14, kNoBox}, EvalCase{"(2+3)*4", 20, kNoBox}, EvalCase{"10/4/5", 0.5, kNoBox},
        EvalCase{"7/0", 0, kNoBox}, EvalCase{"((1+2)*(3+4))/7", 3, kNoBox},
        // signs stay until the next + or -; side-by-side operands add
        EvalCase{"-5+2", -3, kNoBox}, EvalCase{"5--2", 3, kNoBox}, EvalCase{"a-+b", 8, kNoBox},
        EvalCase{"a--b", 2, kNoBox}, EvalCase{"2 3", 23, kNoBox}, EvalCase{"2a", 7, kNoBox},
        EvalCase{"1.5.2", 1.5, kNoBox}, EvalCase{".5", 0.5, kNoBox}, EvalCase{".", 0, kNoBox},
        // functions
        EvalCase{"sin30", 0.5, kNoBox}, EvalCase{"sin(30)", 0.5, kNoBox},
        EvalCase{"asin0.5", std::asin(0.5) * 180 / kPi, kNoBox},
        EvalCase{"actn10", std::atan(1.0) * 180 / kPi, kNoBox}, EvalCase{"int2.7", 2, kNoBox},
        EvalCase{"-int2.7", -2, kNoBox}, EvalCase{"int-2.7", 0, kIntWarn},
        EvalCase{"'2.7", 2, kNoBox}, EvalCase{"sqrt square 3", 3, kNoBox},
        EvalCase{"square sqrt 9", 0, kSquareWarn},
        EvalCase{"cos sin 30", std::cos(std::sin(30 * kPi / 180) * kPi / 180), kNoBox},
        EvalCase{"sin cos 30", 0, kSinWarn},
        EvalCase{"sin(cos30)", std::sin(std::cos(30 * kPi / 180) * kPi / 180), kNoBox},
        EvalCase{"sqrt(square a+square b)", std::sqrt(34.0), kNoBox}, EvalCase{"sin", 0, kSinWarn},
        EvalCase{"2+sin", 0, kSinWarn},
        // names: L beside L1, a number before a name, an unknown name
        EvalCase{"L+L1", 3100, kNoBox}, EvalCase{"2L1", 102, kNoBox}, EvalCase{"L1L", 0, kNoBox},
        EvalCase{"L/2", 1500, kNoBox}, EvalCase{"x+1", 0, kNoBox}, EvalCase{"cost", 0, kNoBox},
        // '=' and the cut characters
        EvalCase{"L=5", 3000, kNoBox}, EvalCase{"=5", 5, kNoBox}, EvalCase{"2+3!5", 5, kNoBox},
        EvalCase{"2+3{4", 5, kNoBox}, EvalCase{"2+3~4", 5, kNoBox},
        // brackets
        EvalCase{"(a+b", 8, kNoBox}, EvalCase{"a+b)", 0, kNoBox}, EvalCase{")(", 0, kNoBox},
        EvalCase{"(a)(b)", 8, kNoBox},
        // operators without an operand on one side
        EvalCase{"*2", 0, kNoBox}, EvalCase{"2*", 0, kNoBox}, EvalCase{"2**3", 0, kNoBox},
        EvalCase{"2*/3", 0, kNoBox}, EvalCase{"/", 0, kNoBox}, EvalCase{"a*-b", 0, kNoBox},
        EvalCase{"a+*b", 0, kNoBox}, EvalCase{"(2*)+1", 0, kNoBox},
        // no number: NaN and infinity are failures
        EvalCase{"sqrt(0-1)", 0, kNoBox}, EvalCase{"asin2", 0, kNoBox}, EvalCase{"ctn0", 0, kNoBox},
        EvalCase{"int(sqrt(0-4))", 0, kNoBox}, EvalCase{"sqrt(0-1)*0+5", 0, kNoBox},
        EvalCase{std::string(400, '9') + "+1", 0, kNoBox},
        EvalCase{"0." + std::string(400, '0') + "1+1", 1, kNoBox},
        // Chinese characters are no formula
        EvalCase{"2×3", 0, kReserved}, EvalCase{"３+1", 0, kReserved}, EvalCase{"L+长", 0, kReserved}),
    [](const ::testing::TestParamInfo<EvalCase>& i) { return "case" + std::to_string(i.index); });

TEST(Formula, SelectorPicksValueEndValueOrValuePlusStep)
{
    CVor_Formula f;
    const CVor_FormulaVarList v = vars();
    EXPECT_DOUBLE_EQ(f.FormulaValue("L/2", v, 0), 1500);
    EXPECT_DOUBLE_EQ(f.FormulaValue("L/2", v, 1), 1800);
    EXPECT_DOUBLE_EQ(f.FormulaValue("L/2", v, 2), 1600);
    EXPECT_DOUBLE_EQ(f.FormulaValue("L/2", v, 7), 1500);
}

// A shape's own variables: read by their text, the first of a name counts, null entries are skipped.
TEST(Formula, ReadsTheVariablesOfAShape)
{
    CVor_Variable L, L1, again;
    L.m_text = "L";
    L.m_value = 3000;
    L.m_valueE = 3600;
    L.m_valueD = 200;
    L1.m_text = "L1";
    L1.m_value = 100;
    again.m_text = "L";
    again.m_value = 1;
    CTypedPtrArray<CPtrArray, CVor_Variable*> vars;
    vars.Add(nullptr);
    vars.Add(&L);
    vars.Add(&L1);
    vars.Add(&again);

    CVor_Formula f;
    EXPECT_DOUBLE_EQ(f.FormulaValue("L+L1", vars, 0), 3100);
    EXPECT_DOUBLE_EQ(f.FormulaValue("L+L1", vars, 1), 3600);  // L1 has no end value set
    EXPECT_DOUBLE_EQ(f.FormulaValue("L+L1", vars, 2), 3300);
    CString msg;
    EXPECT_EQ(f.checkFormula("L1*2+H", vars, msg), 0);
    EXPECT_EQ(msg, "警告：变量H没有定义！");
    EXPECT_EQ(f.checkFormula("L1*2+L", vars, msg), 1);
}

TEST(Formula, OneEvaluatorServesManyTexts)
{
    CVor_Formula f;
    const CVor_FormulaVarList v = vars();
    EXPECT_DOUBLE_EQ(f.FormulaValue("L+H", v, 0), 3250);
    EXPECT_DOUBLE_EQ(f.FormulaValue("a*b", v, 0), 15);
    EXPECT_EQ(f.m_count, 4);  // a, b, the product and the sum: nothing left from the text before
    EXPECT_DOUBLE_EQ(f.FormulaValue("2*L-H", v, 0), 5750);
}

TEST(Formula, FormulaStringKnowsNoNames)
{
    EXPECT_DOUBLE_EQ(formulaString("L+1"), 0);
    EXPECT_DOUBLE_EQ(formulaString("12*(3+4)"), 84);
    EXPECT_DOUBLE_EQ(formulaString("2.5*4"), 10);
}

// 125 numbers and variables fit, with the sum in the last slot a byte can name.
TEST(FormulaSlots, OneHundredTwentyFiveOperandsFit)
{
    CVor_Formula f;
    CVor_FormulaVarList none;
    EXPECT_DOUBLE_EQ(f.FormulaValue(CString(sumOf(125).c_str()), none, 0), 125.0 * 126 / 2);
    EXPECT_EQ(f.m_count, 126);
    CString msg = "x";
    EXPECT_EQ(f.checkFormula(CString(sumOf(125).c_str()), none, msg), 1);
    EXPECT_EQ(msg, "x");
}

TEST(FormulaSlots, TheHundredTwentySixthOperandIsRefused)
{
    CVor_Formula f;
    CVor_FormulaVarList none;
    EXPECT_DOUBLE_EQ(f.FormulaValue(CString(sumOf(126).c_str()), none, 0), 0);
    CString msg;
    EXPECT_EQ(f.checkFormula(CString(sumOf(126).c_str()), none, msg), 0);
    EXPECT_EQ(msg, kTooMany);
    // variables count as well
    CVor_FormulaVarList v;
    v.add("a", 1);
    std::string text = sumOf(125) + "+a";
    EXPECT_DOUBLE_EQ(f.FormulaValue(CString(text.c_str()), v, 0), 0);
}

// Intermediate results beyond slot 125 would wrap to byte 0 and drop out of the sum silently:
// 2*3*4 plus 122 ones needs slots 125 and 126 for the two products.
TEST(FormulaSlots, IntermediateResultsBeyondTheLastSlotAreRefused)
{
    std::string text = "2*3*4";
    for (int i = 0; i < 122; ++i)
        text += "+1";
    CVor_Formula f;
    CVor_FormulaVarList none;
    EXPECT_DOUBLE_EQ(f.FormulaValue(CString(text.c_str()), none, 0), 0);
    CString msg;
    EXPECT_EQ(f.checkFormula(CString(text.c_str()), none, msg), 0);
    EXPECT_EQ(msg, kTooMany);

    // 124 numbers, one product and the sum fit exactly: 2*3 plus 122 ones
    std::string fits = "2*3";
    for (int i = 0; i < 122; ++i)
        fits += "+1";
    EXPECT_DOUBLE_EQ(f.FormulaValue(CString(fits.c_str()), none, 0), 128);
    EXPECT_EQ(f.m_count, 126);
}

struct CheckCase
{
    const char* text;
    int accepted;
    const char* message; // what message holds afterwards ("-" when untouched)
    const char* box;
};

class FormulaCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(FormulaCheck, AcceptsWhatEvaluatesAndSaysWhyNot)
{
    const CheckCase& c = GetParam();
    PromptRecorder rec;
    CVor_Formula f;
    CString msg = "-";
    EXPECT_EQ(f.checkFormula(c.text, vars(), msg), c.accepted) << c.text;
    EXPECT_EQ(msg, c.message) << c.text;
    if (*c.box) {
        ASSERT_EQ(rec.prompts().size(), 1u) << c.text;
        EXPECT_EQ(rec.prompts()[0].text, c.box);
        EXPECT_EQ(rec.prompts()[0].type, MB_OK);
    } else {
        EXPECT_TRUE(rec.prompts().empty()) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormulaCheck,
    ::testing::Values(CheckCase{"", 1, "-", kNoBox}, CheckCase{"L1+2*H", 1, "-", kNoBox},
                      CheckCase{"(a+b", 1, "-", kNoBox}, CheckCase{"L=a_b", 1, "-", kNoBox},
                      // evaluation stops at '~', so the check does not read it as cos
                      CheckCase{"~30", 0, "-", kReserved},
                      CheckCase{"a+b)", 0, kBrackets, kNoBox},
                      CheckCase{"cost", 0, "警告：变量t没有定义！", kNoBox},
                      CheckCase{"L+x1", 0, "警告：变量x1没有定义！", kNoBox},
                      CheckCase{"a_b", 0, "-", kReserved}, CheckCase{"a!b", 0, "-", kReserved},
                      CheckCase{"a@b", 0, "-", kReserved}, CheckCase{"a+长", 0, "-", kReserved},
                      // refused by evaluation, so refused by the check too
                      CheckCase{"sin", 0, "-", kSinWarn}, CheckCase{"(sin)+1", 0, "-", kSinWarn},
                      CheckCase{"a+*b", 0, "-", kNoBox}, CheckCase{"a*", 0, "-", kNoBox},
                      CheckCase{"*a", 0, "-", kNoBox}, CheckCase{"sqrt(0-a)", 0, "-", kNoBox}),
    [](const ::testing::TestParamInfo<CheckCase>& i) { return "case" + std::to_string(i.index); });

// A text the check accepts evaluates without failure: its value is what the plain evaluation gives.
TEST(FormulaCheck, AcceptedTextsEvaluate)
{
    const char* texts[] = {"L1+2*H", "sqrt(square a+square b)", "(a+b", "int(L/H)", "L-2*(a+b)/4"};
    CVor_Formula f;
    const CVor_FormulaVarList v = vars();
    for (const char* t : texts) {
        CString msg;
        EXPECT_EQ(f.checkFormula(t, v, msg), 1) << t;
        EXPECT_NE(f.FormulaValue(t, v, 0), 0) << t;
    }
}

// Val works on reference bytes only: bytes naming slots that do not exist are refused, never read.
TEST(FormulaVal, RefusesReferencesToMissingSlots)
{
    CVor_Formula f;
    EXPECT_EQ(f.Val("\x82+\x83"), 0);
    EXPECT_EQ(f.Val("\xff"), 0);
    EXPECT_EQ(f.Val("\x80\x81"), 0);
    // after an evaluation the slots exist
    CVor_FormulaVarList none;
    EXPECT_DOUBLE_EQ(f.FormulaValue("2+3", none, 0), 5);  // slots 0, 1 and the sum in 2
    const unsigned char r = f.Val("\x82*\x83");  // the product in slot 3, the sum in slot 4
    ASSERT_EQ(r, 130 + 4);
    EXPECT_DOUBLE_EQ(f.m_values[4], 6);
}

} // namespace
