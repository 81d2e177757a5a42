/*
 * Builds small processing and quantity lists with predictable content and reads back what the
 * document tests compare. The two fill functions clear a table, add a heading per element and give
 * its bars values computed from their position, through makeBar, which takes the common record
 * from shape(). numbers() then turns the bars into one string, while bytesOf and writeBytes read
 * and forge whole files.
 */
#pragma once
// Lists for the tests of the processing and quantity documents: bars of a one-sided shape made in
// the table of records in use, under element headings.
#include "modelrecord.h"
#include "modeluse.h"
#include "steel.h"
#include "codec.h"
#include "process/processtable.h"
#include "quantity/sltable.h"

#include <QFile>

#include <string>

namespace listdocs {

inline CSteelRecordId shape()
{
    const CSteelRecordId id(93, 1);
    // The array is shared, so the record is added at the first call and found again later.
    if (!findRecordById(Armix_UseModelArray(), id)) {
        auto* r = new CVor_ModelRecord;
        r->m_id = id;
        r->AddLSide(0, 0, 1000, 0, 1, 0, 0);
        Armix_UseModelArray()->Add(r);
    }
    return id;
}

template <class Bar>
void makeBar(Bar& bar, const std::string& number, int length, int count, float dn, int grade = 3)
{
    bar.setRecordId(shape());
    bar.setSteel(grade, dn, 0);
    bar.setAutoLength(0);
    bar.setLength(length);
    bar.setNum(count);
    bar.setSteelId(CString(number.c_str()));
}

// `elements` elements of `barsEach` bars each.
inline void fillProcess(CVor_ProcessTable& t, int elements, int barsEach)
{
    t.clearnAllLine();
    for (int e = 0; e < elements; ++e) {
        auto* head = new CVor_ProcessTableEditLine(VOR_PEDIT_ELEMENT);
        head->setNull(0);
        head->setSteelNull(1);
        head->setEle(CString(("KL" + std::to_string(e + 1)).c_str()));
        t.addLine(head);
        for (int b = 0; b < barsEach; ++b) {
            CVor_ProcessSteel bar;
            // b = 0 gives length 1500, 2 pieces, diameter 12, grade 2; b = 1 gives 1750, 3, 14 and
            // 3. The diameters start again at b = 6.
            makeBar(bar, std::to_string(b + 1), 1500 + 250 * b, 2 + b % 3, float(12 + 2 * (b % 6)), b % 2 ? 3 : 2);
            bar.setNull(0);
            t.Add(&bar);
        }
    }
    t.setPageTo(1, 1);
}

inline void fillQuantity(CVor_SLTable& t, int elements, int barsEach)
{
    t.clearnAllLine();
    for (int e = 0; e < elements; ++e) {
        auto* head = new CVor_SLTableLine(VOR_SL_ELEMENT);
        head->setElement(CString(("KL" + std::to_string(e + 1)).c_str()));
        head->setEleNum(1 + e % 2);
        t.addLine(head);
        for (int b = 0; b < barsEach; ++b) {
            CVor_Steel bar;
            makeBar(bar, std::to_string(b + 1), 1500 + 250 * b, 2 + b % 3, float(12 + 2 * (b % 6)), b % 2 ? 3 : 2);
            auto* line = new CVor_SLTableLine;
            line->setSteel(&bar);
            line->setLocString(CString("1-2轴"));
            t.addLine(line);
        }
    }
    t.setPageTo(1, 1);
}

// The bar numbers of the list's bar lines, in order.
inline std::string numbers(const CVor_TableBase& t)
{
    std::string s;
    // Headings and empty lines add nothing; a blank follows each number, so one element of two
    // bars gives "1 2 ".
    for (CVor_TableBaseLine* l : t.getLines())
        if (l->isSteelLine() && !l->isNull() && l->getSteel())
            s += std::string(l->getSteel()->getSteelId().GetString()) + " ";
    return s;
}

inline QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives the same result as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace listdocs
