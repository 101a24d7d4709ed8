// FENMAR stand-in: runs in the model run folder with its answer file on standard input.
#include "Fenmar.h"

#include "cio/Program.h"
#include "cio/UnitIo.h"

#include <iostream>

int main()
{
    return cio::runProgram("FENMAR", [] {
        cio::UnitIo io(std::cin, std::cout);
        fenmar::runFenmar(io);
    });
}
