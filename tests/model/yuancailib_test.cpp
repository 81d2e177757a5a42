// The raw-material list read from XML, and the files it refuses.
#include "optimize.h"

#include "codec.h"
#include "testsupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

CString dataFile(const char* name)
{
    return Vor_FromQString(korvo_test::dataDir() + QStringLiteral("/model/yuancai/") + QString::fromLatin1(name));
}

} // namespace

TEST(SteelYuanCaiLib, ReadsStockLengthsAndPrices)
{
    CVor_SteelYuanCaiLib lib;
    ASSERT_EQ(lib.readFile(dataFile("list.xml")), 1);
    ASSERT_EQ(lib.GetSize(), 5); // the element that is no STEEL is skipped

    struct Case { float dn; unsigned grade, type; int length; float price; };
    const Case cases[] = {
        {12.0f, 3, 0, 9000, 4100.5f}, // the first of two matching kinds
        {25.0f, 4, 1, 12000, 0.0f},   // no price
        {8.5f, 1, 0, 12000, 3800.0f}, // no length: the default length
        {16.0f, 3, 0, 12000, 4000.0f}, // a length before the price is not looked at
        {12.0f, 3, 1, 0, 0.0f},       // type differs: none
        {12.5f, 3, 0, 0, 0.0f},       // the diameter must be equal
        {99.0f, 0, 0, 0, 0.0f},       // the element OTHER made no stock kind
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lib.getYuanCaiLength(c.dn, c.grade, c.type), c.length) << c.dn << " " << c.grade << " " << c.type;
        EXPECT_EQ(lib.getYuanCaiPrice(c.dn, c.grade, c.type), c.price) << c.dn << " " << c.grade << " " << c.type;
    }
    const CVor_SteelYuanCai* second = lib.GetAt(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_length, 6000);
    EXPECT_EQ(second->m_price, 9999.0f);
    EXPECT_EQ(lib.GetAt(5), nullptr);

    lib.removeAllYuanCai();
    EXPECT_EQ(lib.GetSize(), 0);
    EXPECT_EQ(lib.getYuanCaiLength(12.0f, 3, 0), 0);
}

TEST(SteelYuanCaiLib, ReadsAFileDeclaredInCodePage936)
{
    CVor_SteelYuanCaiLib lib;
    ASSERT_EQ(lib.readFile(dataFile("gb2312.xml")), 1);
    EXPECT_EQ(lib.getYuanCaiLength(20.0f, 3, 0), 9000);
    EXPECT_EQ(lib.getYuanCaiPrice(20.0f, 3, 0), 4200.0f);
}

// A refused file leaves an empty list, whatever the list held before, and expands nothing.
TEST(SteelYuanCaiLib, RefusesMalformedAndHostileFiles)
{
    const QString dir = korvo_test::freshDir("yuancai");
    auto write = [&dir](const char* name, const QByteArray& bytes) {
        QFile f(dir + QLatin1Char('/') + QString::fromLatin1(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return Vor_FromQString(f.fileName());
    };
    const struct { const char* what; CString path; } cases[] = {
        {"nested internal entities", dataFile("entities.xml")},
        {"external entity", dataFile("external.xml")},
        {"unclosed element", dataFile("malformed.xml")},
        {"another root", dataFile("otherroot.xml")},
        {"a second root element", dataFile("trailing.xml")},
        {"missing file", dataFile("nosuchfile.xml")},
        {"empty path", CString()},
        {"empty file", write("empty.xml", QByteArray())},
        {"undeclared entity",
         write("undeclared.xml", "<STEELYUANCAI><STEEL DN=\"12\"><LENGTH>&len;</LENGTH></STEEL></STEELYUANCAI>")},
        {"document type without entities",
         write("doctype.xml", "<!DOCTYPE STEELYUANCAI><STEELYUANCAI><STEEL DN=\"12\"/></STEELYUANCAI>")},
        {"not XML", write("binary.xml", QByteArray("\x00\xff\xfe<<&&", 8))},
    };
    for (const auto& c : cases) {
        CVor_SteelYuanCaiLib lib;
        ASSERT_EQ(lib.readFile(dataFile("list.xml")), 1);
        EXPECT_EQ(lib.readFile(c.path), 0) << c.what;
        EXPECT_EQ(lib.GetSize(), 0) << c.what;
    }
}
