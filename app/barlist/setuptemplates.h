#pragma once
// Template folders of the bar list. Its table template sets (the main ".vtm" file and the
// companions "vtm2" to "vtm5") are kept by the table document; the default set for new bar lists is
// in the profile ("模板"/"配料单").
#include "CString.h"

// Template folders of the bar list in the per-user data folder, made when missing: "模板" for table
// template sets, "封面模板/配料单" for cover templates.
CString getSetupTemplateFolder();
CString getCoverTemplateFolder();
