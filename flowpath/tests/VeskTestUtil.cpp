/*
 * Provides the shared test helpers. Scratch folders and file reads and writes go to the pdtest
 * helpers. Session joins an Io to string console streams and a folder, and status() turns stop and
 * I/O exceptions into exit codes. runProgram runs the built VESK binary through the shell. record,
 * i32 and f32 build length-framed binary records in little-endian byte order.
 */
#include "VeskTestUtil.h"

#include "cio/Program.h"
#include "cio/TextIn.h"

#include <Scratch.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace vesk::test {

std::string scratch(const std::string& name) { return pdtest::scratchFolder("vesk-" + name).string(); }

void writeFile(const std::string& path, const std::string& text) { pdtest::writeFile(path, text); }

std::string readFile(const std::string& path) { return pdtest::readFile(path); }

// Text after the last newline becomes a final line, while a trailing newline adds no empty line.
// For example, "a\n\nb" gives "a", "", "b". Carriage returns are kept.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (c == '\n') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

// Members are initialised in declaration order, and cin and con come before io, so io is built
// from streams that already exist.
Session::Session(const std::string& d, const std::string& input) : cin(input), io(cin, con, d), dir(d) {}

void Session::openListing()
{
    io.openOut(16, "listing.txt");
}

std::string Session::listing()
{
    // Closing every unit flushes the listing before it is read. Afterwards no unit of the session
    // is open.
    io.closeAll();
    return readFile(dir + "/listing.txt");
}

// StopRun carries its own status, I/O and format errors both give 2, and a normal return gives 0.
int status(const std::function<void()>& body)
{
    try {
        body();
    } catch (const cio::StopRun& s) {
        return s.status;
    } catch (const cio::IoError&) {
        return 2;
    } catch (const cio::FormatError&) {
        return 2;
    }
    return 0;
}

int runProgram(const std::string& dir, const std::string& input, std::string& out)
{
    const char* bin = std::getenv("PD_BIN_DIR");
    writeFile(dir + "/stdin.txt", input);
    // When PD_BIN_DIR is unset, "./VESK" is looked for inside dir, since the command changes into
    // that folder first.
    std::string cmd = "cd '" + dir + "' && '" + std::string(bin ? bin : ".") + "/VESK' < stdin.txt > console.txt 2> stderr.txt";
    int rc = std::system(cmd.c_str());
    out = readFile(dir + "/console.txt");
    // A result of -1 means std::system could not start the command. Otherwise WEXITSTATUS takes
    // the exit code from the wait status.
    if (rc == -1)
        return -1;
    return WEXITSTATUS(rc);
}

std::string record(const std::string& payload)
{
    // The payload length is written as 4 bytes before and after the payload. For example, a 3-byte
    // payload gives 4 + 3 + 4 = 11 bytes.
    return i32(static_cast<std::int32_t>(payload.size())) + payload + i32(static_cast<std::int32_t>(payload.size()));
}

std::string i32(std::int32_t v)
{
    // Bytes are written low byte first, whatever the host order. For example, 258 gives 02 01 00
    // 00.
    std::string s(4, '\0');
    std::uint32_t u = static_cast<std::uint32_t>(v);
    for (int b = 0; b < 4; ++b)
        s[static_cast<std::size_t>(b)] = static_cast<char>((u >> (8 * b)) & 0xff);
    return s;
}

std::string f32(float v)
{
    std::int32_t bits;
    // The raw bits of the float are framed as an integer, so the exact value is kept.
    std::memcpy(&bits, &v, 4);
    return i32(bits);
}

} // namespace vesk::test
