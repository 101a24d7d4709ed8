#include "Scratch.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

namespace fs = std::filesystem;

// A project folder whose path has points and spaces, its settings and model
// naming its files by full path, a table holding the same path among NUL
// bytes, a subfolder, and a folder beside it whose name starts with its own.
struct ProjectFixture {
    fs::path root = pdtest::scratchFolder("copy_project");
    fs::path site = root / "my.projects" / "Site A";
    std::string table = std::string("\x03\0\0", 3) + site.string() + "/SiteBase.dxf";

    ProjectFixture()
    {
        fs::create_directories(site / "sub");
        fs::create_directories(root / "bin");
        const std::string s = site.string();
        pdtest::writeFile(site / "SiteMap.set", s + "/SiteBase.dxf\r\n 1 2\r\n");
        pdtest::writeFile(site / "Model.QV", "MAP\r\n" + s + "/SiteBase.dxf\r\n" + s + "/Grid.grd\r\n" + s +
                                                 " B/Other.dxf\r\n" + s + "2/Other.dxf\r\n" + s + "\r\n" + s);
        pdtest::writeFile(site / "TABLE.dbf", table);
        pdtest::writeFile(site / "sub" / "left.txt", "not copied");
    }
};

// The copy names its own files wherever the project named its own, whichever
// way the project folder was reached; tables and other folders' paths are
// copied as they are.
TEST(CopyProject, TheCopyNamesItsOwnFiles)
{
    const ProjectFixture p;
    fs::create_directory_symlink(p.root / "my.projects", p.root / "linked");
    const std::string s = p.site.string();
    for (const fs::path& from : {p.site, p.root / "bin" / ".." / "my.projects" / "Site A" / "",
                                 p.root / "linked" / "Site A"}) {
        SCOPED_TRACE(from.string());
        const fs::path copy = p.root / "copy.of" / "Site B";
        fs::remove_all(copy);
        EXPECT_EQ(pdtest::copyProject(from, copy), 3u);
        const std::string c = copy.string();
        EXPECT_EQ(pdtest::readFile(copy / "SiteMap.set"), c + "/SiteBase.dxf\r\n 1 2\r\n");
        EXPECT_EQ(pdtest::readFile(copy / "Model.QV"), "MAP\r\n" + c + "/SiteBase.dxf\r\n" + c + "/Grid.grd\r\n" + s +
                                                           " B/Other.dxf\r\n" + s + "2/Other.dxf\r\n" + c + "\r\n" + c);
        EXPECT_EQ(pdtest::readFile(copy / "TABLE.dbf"), p.table);
        EXPECT_FALSE(fs::exists(copy / "sub"));
    }
}

// A link standing where a file of the copy goes is replaced, not written
// through; a folder without files is no project to copy.
TEST(CopyProject, NeverWritesThroughALinkAndRefusesAnEmptyFolder)
{
    const ProjectFixture p;
    const fs::path copy = p.root / "copy";
    fs::create_directories(copy);
    pdtest::writeFile(p.root / "victim", "kept");
    fs::create_symlink(p.root / "victim", copy / "SiteMap.set");
    pdtest::copyProject(p.site, copy);
    EXPECT_EQ(pdtest::readFile(p.root / "victim"), "kept");
    EXPECT_FALSE(fs::is_symlink(copy / "SiteMap.set"));
    EXPECT_THROW(pdtest::copyProject(p.site / "sub" / "none", p.root / "x"), std::exception);
    EXPECT_THROW(pdtest::copyProject(p.root / "bin", p.root / "x"), std::runtime_error);
}

// A tree's state tells a file replaced by one of the same bytes and a file
// added in a subfolder; reading the tree changes nothing.
TEST(TreeState, ChangesWithEveryWriteButNotWithReads)
{
    const ProjectFixture p;
    const std::string before = pdtest::treeState(p.site);
    EXPECT_EQ(pdtest::readFile(p.site / "SiteMap.set").substr(0, p.site.string().size()), p.site.string());
    EXPECT_EQ(pdtest::treeState(p.site), before);
    pdtest::writeFile(p.site / "SiteMap.tmp", pdtest::readFile(p.site / "SiteMap.set"));
    fs::rename(p.site / "SiteMap.tmp", p.site / "SiteMap.set");
    const std::string replaced = pdtest::treeState(p.site);
    EXPECT_NE(replaced, before);
    pdtest::writeFile(p.site / "sub" / "new.txt", "");
    EXPECT_NE(pdtest::treeState(p.site), replaced);
    EXPECT_EQ(pdtest::treeState(p.root / "missing"), "");
}

} // namespace
