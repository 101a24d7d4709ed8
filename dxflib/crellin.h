#pragma once
// CRELLIN: converts a DXF drawing into the binary base-map file <name>.map and
// the extents file <name>.ext beside it (<name> is the path without ".dxf").

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Converts the drawing at `dxfPath` (NUL-terminated, any length).
// Returns 1 when both files were written, or when <name>.map already carries
// the drawing's last-write time and nothing had to be done.
// Returns 0 when the path is not a ".dxf" (any case; nothing written), when
// <name>.map cannot be created or written (no map left behind), when the
// drawing cannot be opened (an empty <name>.map is left), or when the drawing
// ends before its EOF marker (<name>.map is deleted).
// Not reentrant: calls must not overlap.
__attribute__((visibility("default"))) int32_t dxf_2_bin(const char* dxfPath);

#ifdef __cplusplus
}
#endif
