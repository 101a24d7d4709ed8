#pragma once
// Copies of projects for the window tests, the build's example site among
// them: each copy names its own drawing, grids and model
// (pdtest::copyProject), so a test never writes into the project it copied.

#include <Scratch.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <exception>

namespace projectcopy {

// The example site the build writes, beside the test programs' folder.
inline QString ExampleFolder()
{
    return QCoreApplication::applicationDirPath() + "/../examples/AttenuationSite";
}

// False when the build has not written the example site: a test of it skips.
inline bool ExampleBuilt()
{
    return QFileInfo::exists(ExampleFolder() + "/AttenuationSite.prj");
}

// The files of the folder `from` copied into `to` as a project of its own;
// false, with the reason added as a failure, when the copy fails.
inline bool CopyProject(const QString& from, const QString& to)
{
    try {
        pdtest::copyProject(from.toStdString(), to.toStdString());
        return true;
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        return false;
    }
}

} // namespace projectcopy
