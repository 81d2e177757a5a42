// The captions of a bar list in Chinese, English and Spanish.
#include "setuptable.h"

namespace {
// The texts of one language; each pointer refers to a string literal, so nothing here is freed.
struct Captions
{
    const char* titleLabel;
    const char* title;
    const char* labels[6]; // header entries 2 to 7
    const char* columns[VOR_SETUP_COLUMNS];
};

// Indexed directly by the language number: 0 Chinese, 1 English, 2 Spanish. The order of the
// entries must not change.
const Captions kCaptions[3] = {
    {"表单标题",
     "钢筋配料单",
     {"工程名称", "施工部位", "", "编制", "审核", "日期"},
     {"钢筋\n \n编号", "钢筋\n \n规格", "钢筋\n间距", "安装\n\n起点", "钢筋形状\n", "断料\n长度", "每件\n\n根数",
      "总根数", "总长\n", "总重\n", "备注"}},
    {"title",
     "Bar Bending Schedule",
     {"Project Name", "Location", "", "Produce by", "Check by", "Date"},
     {"No.", "Diam", "Space", "Loc", "Bar Sharp\n", "Cut \nLength", "Num\nin\nEach", "Total\nNum", "Total\nLength",
      "Total\nWeight", "Remarks"}},
    {"title",
     "LISTA DESPIECE DE ACERO",
     {"NOMBRE DE PROYECTO", "OBRA DE CONSTRUCCION", "", "Autores", "Correctora", "Fecha"},
     {"NUM", "DIAMETRO", "Space", "Loc", "DIAGRAMA\n", "LONGITUD", "CANTIDAD", "NUMERO\nTOTAL", "LONGITUD\nTOTAL",
      "PESO\nTOTAL", "OBSERVACION"}},
};
} // namespace

// A number of 3 or more still reaches the base class and resets the cover, but leaves the title,
// header labels and column captions as they were.
void CVor_SetupTable::setLanguage(unsigned lang)
{
    CVor_TableBase::setLanguage(lang);
    if (lang < 3) {
        const Captions& c = kCaptions[lang];
        m_varTitle.m_text = c.titleLabel;
        m_varTitle.m_formula = c.title;
        // The third label is empty in all three languages, so field VOR_FIELD_HEAD1 + 2 has its
        // text cleared.
        for (int i = 0; i < 6; ++i)
            field(VOR_FIELD_HEAD1 + i)->m_text = c.labels[i];
        padColumns(VOR_SETUP_COLUMNS);
        for (int i = 0; i < VOR_SETUP_COLUMNS; ++i)
            m_captions[i] = c.columns[i];
    }
    resetTableCover();
}
