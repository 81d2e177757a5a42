#pragma once
// Everything of the settings and project-information library in one include.
#include "SetrixInfo.h"
#include "SetrixSettings.h"
#include "ProjectInfo.h"
#include "SteelYuanCai.h"
