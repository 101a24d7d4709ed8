#pragma once
// Error stop of the stand-in engine.
#include <string>

namespace cio {
class UnitIo;
}

namespace fenmar {

// Writes " ERROR: <message>" to the console and the listing and ends the run
// with a non-zero status.
[[noreturn]] void fail(cio::UnitIo& io, const std::string& message);

} // namespace fenmar
