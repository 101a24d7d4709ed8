#include "crellin.h"

#include "Convert.h"

extern "C" int32_t dxf_2_bin(const char* dxfPath)
{
    if (!dxfPath)
        return 0;
    try {
        return crellin::convertDxf(dxfPath);
    } catch (...) {
        return 0; // out of memory: nothing to report but the failure
    }
}
