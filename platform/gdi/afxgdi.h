#pragma once
// Everything of the drawing layer in one include.
#include "gdidefs.h"
#include "gdiobj.h"
#include "afxdc.h"
#include "backends.h"
