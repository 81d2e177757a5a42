// The system library file: written at build time beside the program, current with the
// definitions, found by the library code, stored and read back byte for byte; and the definitions
// themselves: standard variables on every shape, every label used by a formula and every name of a
// formula a variable of the shape.
#include "../model/modellib_util.h"

#include "formula.h"
#include "shapedefs.h"
#include "side.h"
#include "variable.h"

#include <cctype>
#include <set>
#include <string>

using namespace libtest;

namespace {

const CString kShipped = CString(KORVO_BINARY_DIR "/bin/data/") + VOR_LIB_SYSTEM_FILE;

// The names a formula reads: words that are not function names.
std::set<std::string> namesIn(const CString& formula)
{
    static const std::set<std::string> functions = {"sin", "cos", "tan", "ctn", "asin", "acos",
                                                    "atan", "actn", "square", "sqrt", "int"};
    std::set<std::string> out;
    const std::string text(formula.GetString());
    for (size_t i = 0; i < text.size();) {
        if (std::isalpha(static_cast<unsigned char>(text[i]))) {
            size_t j = i;
            while (j < text.size() && std::isalnum(static_cast<unsigned char>(text[j])))
                ++j;
            const std::string word = text.substr(i, j - i);
            if (!functions.count(word))
                out.insert(word);
            i = j;
        } else {
            ++i;
        }
    }
    return out;
}

class ShippedLibrary : public LibFolder
{
};

} // namespace

TEST_F(ShippedLibrary, TheBuiltLibraryIsCurrentWithTheDefinitionsAndRoundTrips)
{
    ASSERT_TRUE(exists(kShipped)) << "the build writes the library into data/ beside the program";
    const QByteArray shipped = readAll(kShipped);
    const CString fresh = cs(m_home) + "/fresh.vlb";
    ASSERT_EQ(shapegen::writeSystemLibrary(fresh), 1);
    EXPECT_EQ(readAll(fresh), shipped) << "the generator writes the same bytes every time";

    CVor_ModelRecordMainLib lib;
    ASSERT_EQ(lib.loadLib(kShipped, CVor_ModelRecordMainLib::SYSTEM_PART), 1);
    const CString again = cs(m_home) + "/again.vlb";
    ASSERT_EQ(lib.saveLib(again, CVor_ModelRecordMainLib::SYSTEM_PART), 1);
    EXPECT_EQ(readAll(again), shipped);
}

TEST_F(ShippedLibrary, TheLibraryCodeFindsTheShippedLibraryBesideTheProgram)
{
    // Nothing of the user's: the system part comes from data/ beside the program.
    ASSERT_FALSE(exists(Vor_UserDataPath() + VOR_LIB_SYSTEM_FILE));
    CVor_ModelRecordMainLib lib;
    CVor_ModelRecord* stirrup = lib.getModel(CSteelRecordId(105, 1), 0);
    ASSERT_NE(stirrup, nullptr);
    EXPECT_EQ(stirrup->m_kind, 1);
    EXPECT_NE(stirrup->getVar("B"), nullptr);
    EXPECT_EQ(stirrup->m_leftHook.m_ang, 2u);

    // The categories by main id, the truss sub-library once, and the library's version.
    std::vector<int> ids;
    for (int i = 0; i < lib.getSyslibArray()->GetSize(); ++i)
        ids.push_back((*lib.getSyslibArray())[i]->MainId());
    EXPECT_EQ(ids, (std::vector<int>{101, 102, 103, 104, 105, 106, 107, 108, 109, 113}));
    CVor_ModelRecord* truss = lib.getModel(CSteelRecordId(113, 1), 1);
    ASSERT_NE(truss, nullptr);
    EXPECT_NE(truss->getVar("H"), nullptr);
    int major = 0, minor = 0, build = 0;
    getSysLibVer(major, minor, build);
    EXPECT_EQ(major, 2026);
    EXPECT_EQ(minor, 1);
    EXPECT_EQ(build, 1);
}

TEST(ShapeDefinitions, EveryShapeIsCompleteAndItsFormulasReadItsOwnVariables)
{
    int count = 0;
    std::set<std::pair<int, int>> ids;
    for (const auto& c : shapegen::categories()) {
        EXPECT_GE(c.mainId, CVor_ModelRecordMainLib::m_SysStartIndex);
        EXPECT_LT(c.mainId, CVor_ModelRecordMainLib::m_UseStartIndex);
        EXPECT_NE(c.mainId, 113) << "the truss sub-library is the model's own";
        for (const auto& s : c.shapes) {
            auto r = shapegen::build(c, s);
            SCOPED_TRACE(r->m_id.ToString().GetString());
            ++count;
            EXPECT_TRUE(ids.insert({r->m_id.mainId, r->m_id.subId}).second) << "ids are unique";
            for (const char* standard : {"d", "lae", "lle", "la", "bhc"})
                EXPECT_NE(r->getVar(CString(standard)), nullptr) << standard;

            std::set<std::string> read;
            for (int i = 0; i < r->getSideArraySize(); ++i) {
                const CVor_Side* side = r->m_sides[i];
                for (const CString& f : side->isConnect() ? std::vector<CString>{side->m_markText}
                                                          : std::vector<CString>{side->m_lengthFormula,
                                                                                 side->m_angleFormula})
                    for (const std::string& n : namesIn(f)) {
                        EXPECT_NE(r->getVar(CString(n.c_str())), nullptr) << "unknown name " << n;
                        read.insert(n);
                    }
            }
            for (int i = 0; i < r->getVarArraySize(); ++i) {
                const CVor_Variable* v = r->m_vars[i];
                if (v->m_varType >= 2) {
                    EXPECT_TRUE(read.count(std::string(v->m_text.GetString()))) << "unused label " << v->m_text.GetString();
                }
            }
            // Arc sides are true arcs (a degenerate one is not drawn).
            for (int i = 0; i < r->getSideArraySize(); ++i)
                if (r->m_sides[i]->m_type == VOR_CURVE_ARC) {
                    EXPECT_NE(r->m_sides[i]->getTangent(1), -1.0) << "side " << i;
                }
            // Every side evaluates to a length with the default dimensions (lle, la and lae the
            // bar's, 0 here, may give 0).
            r->calculateSideLen(0);
            for (int i = 0; i < r->getSideArraySize(); ++i) {
                const CVor_Side* side = r->m_sides[i];
                if (!side->isConnect() && side->m_lengthFormula != "lle") {
                    EXPECT_GT(side->m_length, 0) << "side " << i;
                }
            }
        }
    }
    EXPECT_GE(count, 60);
}
