#pragma once
// The conversion behind dxf_2_bin: path handling, the up-to-date test, the
// base-map and extents files.

#include <string>

namespace crellin {

// Result of a conversion: 1 done or up to date, 0 refused or failed.
int convertDxf(const std::string& dxfPath);

// `<name>` of a DXF path: the path cut at its last "." (anywhere in it) when
// the text from there is ".dxf" in any case, the whole path when it has no
// ".". False when the path has another extension or is empty.
bool baseNameOf(const std::string& dxfPath, std::string& name);

// For tests: called before a temporary file is renamed over `path` (the map
// or the extents file); a non-zero errno it returns makes the rename fail.
// nullptr (the default) calls nothing.
void setReplaceFaultHook(int (*hook)(const std::string& path));

} // namespace crellin
