#pragma once
// Shape libraries for the catalog tests, written by the program's own library code into a fresh
// per-user data folder of each test: the system part (which the user's copy there overrides) and
// the user part.
#include "bridgedraft.h"
#include "bridgetext.h"
#include "codec.h"
#include "folders.h"
#include "modellib.h"
#include "testsupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

namespace bridge_test {

// A straight bar 1300 sketch units long whose one dimension A is `value` mm.
inline nlohmann::json straightDefinition(double value = 1000)
{
    nlohmann::json d = nlohmann::json::parse(R"({
        "steel_type": "bar", "dimension_basis": "outside", "start_hook": null, "end_hook": null,
        "start": [100, 150],
        "segments": [{"type": "line", "to": [1400, 150], "length_formula": "A", "joint_angle": 0}],
        "variables": [{"name": "A", "unit": "mm", "value": 1000, "label_at": [750, 120]}]})");
    d["variables"][0]["value"] = value;
    return d;
}

// An L of two legs A and B with a 90-degree hook at its start.
inline nlohmann::json angleDefinition()
{
    return nlohmann::json::parse(R"({
        "steel_type": "bar", "dimension_basis": "outside",
        "start_hook": {"angle_degrees": 90, "direction": "up"}, "end_hook": null,
        "start": [100, 250],
        "segments": [{"type": "line", "to": [1400, 250], "length_formula": "A", "joint_angle": 0},
                     {"type": "line", "to": [1400, 50], "length_formula": "B", "joint_angle": 90}],
        "variables": [{"name": "A", "unit": "mm", "value": 2000, "label_at": [750, 220]},
                      {"name": "B", "unit": "mm", "value": 400, "label_at": [1350, 150]}]})");
}

inline CVor_ModelRecord* shapeRecord(CSteelRecordId id, double value = 1000)
{
    auto* r = new CVor_ModelRecord;
    parseCustomShape(straightDefinition(value), *r);
    r->m_id = id;
    return r;
}

struct SubLibSpec
{
    int mainId;
    const char* name;
    std::vector<int> subIds;
};

// Writes a library part with the given sub-libraries; shape values 1000 + sub id.
inline void writeLibrary(const CString& path, int part, std::initializer_list<SubLibSpec> subs)
{
    CVor_ModelRecordMainLib lib;
    for (const SubLibSpec& s : subs) {
        auto* sub = new CVor_ModelRecordSubLib(CString(s.name));
        sub->m_mainId = s.mainId;
        for (int n : s.subIds)
            sub->getModelArray()->Add(shapeRecord(CSteelRecordId(s.mainId, n), 1000 + n));
        lib.partArray(part)->Add(sub);
    }
    ASSERT_EQ(lib.saveLib(path, part), 1);
}

inline std::vector<int> range(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i <= to; ++i)
        v.push_back(i);
    return v;
}

inline CString systemLibraryPath()
{
    return Vor_UserDataPath() + VOR_LIB_SYSTEM_FILE;
}
inline CString userLibraryFile()
{
    return Vor_UserDataPath() + VOR_LIB_USER_FILE;
}

inline QByteArray fileBytes(const CString& path)
{
    QFile f(Vor_ToQString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline std::string errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const BridgeError& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    return std::string();
}

// Each test in a data folder of its own: a system library with categories 101 (3 shapes), 109
// (1), 110 (25) and a second 110 (2), and a user library with 201 (sub ids 1, 2, 4) and 205
// (empty).
class ShapeLibraries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_home = korvo_test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        qputenv("XDG_DATA_HOME", m_home.toUtf8());
        writeLibrary(systemLibraryPath(), CVor_ModelRecordMainLib::SYSTEM_PART,
                     {{101, "直筋", {1, 2, 3}}, {109, "接头", {1}}, {110, "箍筋", range(1, 25)}, {110, "重号", {1, 2}}});
        writeLibrary(userLibraryFile(), CVor_ModelRecordMainLib::USER_PART, {{201, "我的", {1, 2, 4}}, {205, "空", {}}});
    }

    QString m_home;
};

} // namespace bridge_test
