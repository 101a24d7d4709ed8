#pragma once
// Array control records and the layer-array printers of the listing, as VESK
// and FENMAR read and echo their model arrays.

#include "cio/UnitIo.h"

#include <cstdint>
#include <string>

namespace cio {

// Layer-array printers and the column ruler.
void ucolno(UnitIo& io, int nlbl1, int nlbl2, int nspace, int ncpl, int ndig, int iout);
void iprint(UnitIo& io, const std::int32_t* ia, int ncol, int nrow, int iprn, int iout);
void rprint(UnitIo& io, const float* buff, int ncol, int nrow, int iprn, int iout);

// Array readers: one array control record and its data, into an array of jj
// columns by ii rows (column index fastest); k is the layer (0 or less: none).
// File forms ask for their file with openfl when its unit is not open.
void rarray(UnitIo& io, float* a, const std::string& aname, int ii, int jj, int k, int in, int iout);
void iarray(UnitIo& io, std::int32_t* ia, const std::string& aname, int ii, int jj, int k, int in, int iout);

} // namespace cio
