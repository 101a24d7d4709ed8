/*
 * Runs a program body and turns how it ends into an exit status. stop throws StopRun, and
 * runProgram returns that exception's status. I/O and format errors give status 2 and other
 * standard exceptions give 3, each reported on stderr after the program name.
 */
#include "cio/Program.h"

#include "cio/FormatText.h"
#include "cio/TextIn.h"

#include <cstdio>
#include <exception>

namespace cio {

void stop(int status) { throw StopRun{status}; }

std::string inFolder(const std::string& folder, const std::string& name)
{
    if (folder.empty() || name.empty() || name[0] == '/')
        return name;
    return folder + "/" + name;
}

int runProgram(const char* program, const std::function<void()>& body)
{
    int status = 0;
    try {
        body();
    } catch (const StopRun& s) {
        status = s.status;
    } catch (const IoError& e) {
        // Flushing stdout first makes any pending output appear before the error message.
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        status = 2;
    } catch (const FormatError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        status = 2;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        status = 3;
    }
    std::fflush(stdout);
    return status;
}

} // namespace cio
