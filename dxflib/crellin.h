#pragma once
// CRELLIN: converts a DXF drawing into the binary base-map file <name>.map and
// the extents file <name>.ext beside it (<name> is the path without ".dxf").

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Converts the drawing at `dxfPath` (NUL-terminated, any length; files are
// found whatever the case of their names). <name> is the path cut at its last
// "." when the rest is ".dxf" in any case, or the whole path when it has no ".".
// Returns 1 when the drawing was read to its EOF marker (<name>.map written;
// <name>.ext written when the drawing has an ENTITIES section), or when
// <name>.map and <name>.ext exist and <name>.map carries the drawing's
// last-write time (nothing touched).
// Returns 0 when the path is empty or has another extension (nothing written),
// when <name>.map cannot be created (nothing written) or written in full (it
// is deleted), when the drawing cannot be opened (an empty <name>.map is
// left), or when the drawing ends before its EOF marker (<name>.map deleted;
// <name>.ext written if the ENTITIES section had ended).
// Synchronous; calls on the same drawing must not overlap.
__attribute__((visibility("default"))) int32_t dxf_2_bin(const char* dxfPath);

#ifdef __cplusplus
}
#endif
