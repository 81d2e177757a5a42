#pragma once
// Everything of the framework stand-in in one include.
#include "afxtypes.h"
#include "CString.h"
#include "afxgeo.h"
#include "numtext.h"
#include "codec.h"
#include "afxcoll.h"
