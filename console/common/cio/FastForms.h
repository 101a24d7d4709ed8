#pragma once
// The number forms written once per step or per point (track records, trace
// lines, line files), put straight into a caller's buffer without allocating.
// Each writes exactly the characters of its general form in NumberForms.h and
// returns the position after them. The buffer must have room for the field:
// w characters for putI and putF, 24 for the free-form items.

#include <cstdint>

namespace cio {

// The text of formatI(v, w).
char* putI(char* out, std::int64_t v, int w);

// The text of formatF(v, w, d).
char* putF(char* out, double v, int w, int d);

// The text of listInt(v).
char* putListInt(char* out, std::int64_t v);

// The text of listReal(v).
char* putListReal(char* out, float v);

} // namespace cio
