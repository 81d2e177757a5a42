// Template folders of the bar list. Its table template sets (the main ".vtm" file and the
// companions "vtm2" to "vtm5") are kept by the table document; the default set for new bar lists is
// in the profile ("模板"/"配料单").
#include "setupdoc.h"

#include "folders.h"

CString getSetupTemplateFolder()
{
    return Vor_UserDataSubPath("模板");
}

CString getCoverTemplateFolder()
{
    return Vor_UserDataSubPath("封面模板/配料单");
}
