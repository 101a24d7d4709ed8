// VESK: tracks one particle through a steady flow field.
#include "MAIN.h"

#include "cio/Program.h"

#include <iostream>

int main()
{
    return cio::runProgram("VESK", [] {
        vesk::Io io(std::cin, std::cout);
        vesk::runVesk(io);
    });
}
