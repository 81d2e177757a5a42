/*
 * Both getters resolve their folder through Vor_UserDataSubPath on each call.
 */
#include "setuptemplates.h"

#include "folders.h"

CString getSetupTemplateFolder()
{
    return Vor_UserDataSubPath("模板");
}

CString getCoverTemplateFolder()
{
    return Vor_UserDataSubPath("封面模板/配料单");
}
