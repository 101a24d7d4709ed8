/*
 * Checks the exit status runProgram returns for each way its body can end, and how inFolder places
 * a file name in a run folder.
 */
#include "cio/FormatText.h"
#include "cio/Program.h"
#include "cio/TextIn.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(Program, ExitStatusOfEachWayToEnd)
{
    // Status 0 for a normal return, the stop code (1 by default), 2 for an IoError or for a format
    // left unclosed, and 3 for any other exception.
    EXPECT_EQ(cio::runProgram("T", [] {}), 0);
    EXPECT_EQ(cio::runProgram("T", [] { cio::stop(); }), 1);
    EXPECT_EQ(cio::runProgram("T", [] { cio::stop(4); }), 4);
    EXPECT_EQ(cio::runProgram("T", [] { throw cio::IoError("missing file"); }), 2);
    EXPECT_EQ(cio::runProgram("T", [] { cio::Format f("(8F10.0"); }), 2);
    EXPECT_EQ(cio::runProgram("T", [] { throw std::runtime_error("other"); }), 3);
}

TEST(Program, FilesInTheRunFolder)
{
    // A relative name is joined to the folder, an absolute one is kept as it is, and an empty
    // folder or an empty name leaves the name unchanged.
    EXPECT_EQ(cio::inFolder("", "CONTOUR.in"), "CONTOUR.in");
    EXPECT_EQ(cio::inFolder("/run/Contour", "CONTOUR.in"), "/run/Contour/CONTOUR.in");
    EXPECT_EQ(cio::inFolder("/run/FENMAR", "/data/FENMAR.UCN"), "/data/FENMAR.UCN");
    EXPECT_EQ(cio::inFolder("/run/FENMAR", ""), "");
}
