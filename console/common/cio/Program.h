#pragma once
// Start and stop of a console program. Every error stop ends the process with
// a non-zero exit status so that a batch runner can tell a failed run from a
// good one:
//   0  normal end
//   1  error stop by the program (its message already written: stop())
//   2  error of the I/O layer (missing file, end of file inside a read, text
//      where a number is expected, write failure): IoError, FormatError

#include <functional>
#include <string>

namespace cio {

// Thrown by stop(); caught by runProgram.
struct StopRun {
    int status = 1;
};

// Ends the run at once with the given exit status (after the program has
// written its message). Open files are closed by their owners' destructors.
[[noreturn]] void stop(int status = 1);

// Runs body. IoError and FormatError print "<program>: <message>" on stderr and
// give status 2; StopRun gives its status; any other exception gives status 3.
// Flushes stdout before returning.
int runProgram(const char* program, const std::function<void()>& body);

// The path of a file `name` inside `folder` (the run folder): name unchanged
// when folder is empty or the name is absolute.
std::string inFolder(const std::string& folder, const std::string& name);

} // namespace cio
