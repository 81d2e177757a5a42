/*
 * Keeps the collections' out-of-range throw in one function outside the templates.
 */
#include "afxcoll.h"

namespace vor_detail {

void throwIndex(const char* what)
{
    throw std::out_of_range(what);
}

} // namespace vor_detail
