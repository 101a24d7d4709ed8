// FENMAR stand-in: runs in the model run folder with its answer file on standard input.
#include "Fenmar.h"

#include "UTL.h"
#include "cio/Program.h"

#include <iostream>

int main()
{
    return cio::runProgram("FENMAR", [] {
        vesk::Io io(std::cin, std::cout);
        fenmar::runFenmar(io);
    });
}
