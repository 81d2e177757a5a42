#include "tablebase.h"

void CVor_TableBase::exportExcel()
{
}
