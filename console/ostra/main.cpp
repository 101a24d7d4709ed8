// OSTRA console program: answers on standard input, prompts and messages on
// standard output.

#include "Ostra.h"

#include "cio/Program.h"

#include <cstdio>

int main()
{
    return cio::runProgram("OSTRA", [] {
        cio::TextIn in;
        in.attach(stdin, "standard input");
        cio::TextOut con;
        con.attach(stdout, "standard output");
        ostra::ostra(in, con);
        con.flush();
    });
}
