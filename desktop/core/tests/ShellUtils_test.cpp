/*
 * Checks how ExecuteFile routes a file and how CopyFile copies one. A name ending in .bat, in any
 * letter case, goes to the batch handler. Every other name goes to the document handler. Both
 * handlers receive the file, parameters, folder and show code unchanged, and their return value
 * becomes ExecuteFile's result. A second test runs a real batch through BATCHRUN and polls its
 * status until it finishes. The CopyFile tests cover a byte-exact copy, a folder given as the
 * destination, replacing a file, the two error messages, and a copy cut short by a file size
 * limit.
 */
#include "ShellUtils.h"

#include "BatchRunner.h"
#include "ProgramFolder.h"

#include <FileSizeLimit.h>
#include <Scratch.h>
#include <QThread>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Makes handlers that log each call as "tag file|params|folder|show" and return a fixed result, so
// a test can tell which handler ran and with what arguments.
struct Recorder {
    QStringList calls;
    TShellHandler handler(const QString& tag, int result)
    {
        // The lambda captures this, so the Recorder must outlive every handler made from it; the
        // test sets empty handlers again before rec is destroyed.
        return [this, tag, result](const QString& f, const QString& p, const QString& d, int s) {
            calls << QString("%1 %2|%3|%4|%5").arg(tag, f, p, d).arg(s);
            return result;
        };
    }
};

TEST(ExecuteFile, BatchFilesNeverReachTheDesktop)
{
    Recorder rec;
    SetDocumentHandler(rec.handler("doc", 42));
    SetBatchHandler(rec.handler("bat", 33));
    EXPECT_EQ(ExecuteFile("FENMAR.TXT", "", "/run/", SW_SHOWNORMAL), 42);
    // Both ".BAT" and ".bat" reach the batch handler, so the extension is matched regardless of
    // case.
    EXPECT_EQ(ExecuteFile("Run.BAT", "", "/run/FENMAR/", SW_SHOWMAXIMIZED), 33);
    EXPECT_EQ(ExecuteFile("RUN.bat", "", "/run/Contour/", SW_SHOWMAXIMIZED), 33);
    // A 300-character name containing blanks, with an empty folder, is still a document and goes
    // to the document handler.
    EXPECT_EQ(ExecuteFile("/a path with blanks/and a very long name/" + QString(300, 'x') + ".xls", "p", "", 1), 42);
    ASSERT_EQ(rec.calls.size(), 4);
    // The show codes are logged as numbers: SW_SHOWNORMAL is 1 and SW_SHOWMAXIMIZED is 3.
    EXPECT_EQ(rec.calls[0], "doc FENMAR.TXT||/run/|1");
    EXPECT_EQ(rec.calls[1], "bat Run.BAT||/run/FENMAR/|3");
    EXPECT_TRUE(rec.calls[2].startsWith("bat RUN.bat"));
    EXPECT_TRUE(rec.calls[3].contains(QString(300, 'x') + ".xls|p||1")) << "paths reach the handler whole";

    // A batch that is not there is a failure result, and never reaches the desktop.
    SetBatchHandler({});
    rec.calls.clear();
    // With no batch handler, the result must be 32 or less; the next test treats anything above 32
    // as success.
    EXPECT_LE(ExecuteFile("Run.bat", "", "/run/", SW_SHOWMAXIMIZED), 32);
    EXPECT_TRUE(rec.calls.isEmpty());
    // Resetting here stops later tests from calling into rec after it has gone.
    SetDocumentHandler({});
}

TEST(ExecuteFile, BatchFilesRunInTheirRunFolder)
{
    // The folder is rebuilt so that a ran.txt or a status left by an earlier run cannot satisfy
    // the checks.
    const QString root = QString::fromStdString(pdtest::scratchRoot().string()) + "/maincore_batchrun";
    QDir(root).removeRecursively();
    QDir().mkpath(root + "/bin/Quorvant");
    // BATCHRUN is taken from the build's binary folder and placed in the program folder that the
    // override below points to.
    QFile::copy(qEnvironmentVariable("PD_BIN_DIR") + "/BATCHRUN", root + "/bin/BATCHRUN");
    QFile prog(root + "/bin/ZENDRIL");
    ASSERT_TRUE(prog.open(QIODevice::WriteOnly));
    // The script writes ran.txt into its working directory, so finding ran.txt in Quorvant shows
    // the batch ran in its own folder.
    prog.write("#!/bin/sh\necho ran > ran.txt\n");
    prog.close();
    prog.setPermissions(prog.permissions() | QFileDevice::ExeOwner);
    QFile bat(root + "/bin/Quorvant/RUN.bat");
    ASSERT_TRUE(bat.open(QIODevice::WriteOnly));
    // The batch uses CRLF line ends and a blank line, as DOS batch files do.
    bat.write("echo off\r\ncls\r\n\r\ncall ZENDRIL.exe\r\n");
    bat.close();

    // The override is cleared at the end so later tests use the normal program folder.
    pd::setProgramFolderOverride(root + "/bin");
    EXPECT_GT(ExecuteFile("RUN.bat", "", root + "/bin/Quorvant/", SW_SHOWMAXIMIZED), 32);
    int status = 0;
    // Polls for up to 400 × 25 ms = 10 s; a status of 0 means the batch has not yet finished, and
    // the test expects 1 when it has.
    for (int i = 0; i < 400 && status == 0; ++i) {
        QThread::msleep(25);
        status = pd::readBatchStatus((root + "/bin/Quorvant").toStdString());
    }
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(QFile::exists(root + "/bin/Quorvant/ran.txt"));
    pd::setProgramFolderOverride(QString());
}

// Each CopyFile test starts from an empty folder that contains only an empty sub folder.
class CopyFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = QString::fromStdString(pdtest::scratchRoot().string()) + "/maincore_copyfile";
        QDir(dir).removeRecursively();
        QDir().mkpath(dir + "/sub");
    }
    QString dir;
};

TEST_F(CopyFileTest, CopiesBytesAndReportsFailures)
{
    // The data is 200000 bytes, more than three 64 KB chunks (196608 bytes), so the copy needs a
    // fourth, partial chunk.
    QByteArray data;
    for (int i = 0; i < 200000; ++i)
        data.append(char(i * 7));
    {
        QFile f(dir + "/HEAD.grd");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // The source is named head.GRD but the file was written as HEAD.grd; the copy is still
    // expected to find it and copy every byte.
    CopyFile(dir + "/head.GRD", dir + "/GWELEVS.grd");
    QFile out(dir + "/GWELEVS.grd");
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), data);
    out.close();

    // A folder as destination takes the source's name; an existing file is replaced.
    CopyFile(dir + "/HEAD.grd", dir + "/sub");
    EXPECT_EQ(QFileInfo(dir + "/sub/HEAD.grd").size(), data.size());
    {
        QFile f(dir + "/small.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    // Copying 3 bytes over the 200000-byte file leaves exactly 3 bytes, so the old content is
    // replaced, not overwritten in place.
    CopyFile(dir + "/small.txt", dir + "/GWELEVS.grd");
    EXPECT_EQ(QFileInfo(dir + "/GWELEVS.grd").size(), 3);

    try {
        CopyFile(dir + "/missing.grd", dir + "/x.grd");
        FAIL() << "no exception";
    } catch (const ECopyFileError& e) {
        EXPECT_EQ(std::string(e.what()), ("Cannot open file " + dir + "/missing.grd").toStdString());
    }
    try {
        // A destination in a folder that does not exist fails with the create message, not the
        // open message.
        CopyFile(dir + "/small.txt", dir + "/nofolder/x.grd");
        FAIL() << "no exception";
    } catch (const ECopyFileError& e) {
        EXPECT_EQ(std::string(e.what()), ("Cannot create file " + dir + "/nofolder/x.grd").toStdString());
    }
}

} // namespace

// A copy the disk cuts short is reported and leaves the file it would have
// replaced whole. No file may grow past three 64 KB chunks and 100 bytes: the
// last part of the copy, written only at its end, is refused.
TEST(CopyFileOnAFullDisk, CopyCutShortIsReportedAndTheOldFileStaysWhole)
{
    const QString dir = QString::fromStdString(pdtest::scratchFolder("copyfile_full").string());
    QByteArray data, old;
    for (int i = 0; i < 200000; ++i)
        data.append(char(i * 7));
    for (int i = 0; i < 1000; ++i)
        old.append("old grid line\r\n");
    pdtest::writeFile((dir + "/HEAD.grd").toStdString(), std::string_view(data.constData(), data.size()));
    pdtest::writeFile((dir + "/GWELEVS.grd").toStdString(), std::string_view(old.constData(), old.size()));
    {
        // The limit is 3 × 65536 + 100 = 196708 bytes, below the 200000-byte source. The limit
        // ends with this block, which is why the last copy succeeds.
        pdtest::FileSizeLimit limit(3 * 65536 + 100);
        ASSERT_TRUE(limit.set()) << "the file size limit cannot be set here";
        try {
            CopyFile(dir + "/HEAD.grd", dir + "/GWELEVS.grd");
            ADD_FAILURE() << "no exception";
        } catch (const ECopyFileError& e) {
            // The cut-short write is reported with the same "Cannot create file" message as a
            // destination that cannot be made.
            EXPECT_EQ(std::string(e.what()), ("Cannot create file " + dir + "/GWELEVS.grd").toStdString());
        }
    }
    const std::string left = pdtest::readFile((dir + "/GWELEVS.grd").toStdString());
    EXPECT_TRUE(left == old.toStdString()) << "the old file is now " << left.size() << " bytes long";
    // Only the two files remain afterwards, so the partial copy leaves no extra file in the
    // folder.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).join(" ").toStdString(), "GWELEVS.grd HEAD.grd");
    // With room the copy replaces it.
    CopyFile(dir + "/HEAD.grd", dir + "/GWELEVS.grd");
    EXPECT_TRUE(pdtest::readFile((dir + "/GWELEVS.grd").toStdString()) == data.toStdString());
}
