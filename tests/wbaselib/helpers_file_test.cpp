/*
 * Exercises module path lookup, shared library loading, and the creation and removal of directory
 * trees against the real file system. Tests that create files do so below their own TempDir, whose
 * destructor deletes whatever is left, so no test depends on files of another. Results are checked
 * with plain system calls (IsDir, Exists) rather than with the helpers under test. The path and
 * library tests expect the fixture program and the fixture library to lie beside the test
 * executable.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "wbaselib/WDynamicLibrary.h"
#include "wbaselib/WFileUtil.h"

using namespace WBASELIB;

namespace {

// stat follows links, so a link to a directory counts as a directory here. A missing path gives
// false.
bool IsDir(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat looks at the entry itself, so a link counts as existing even when its target is gone.
bool Exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the next call looks at it.
void WriteFile(const std::string& p, const std::string& text) { std::ofstream(p) << text; }

// A fresh directory under /tmp, removed with plain rm afterwards.
class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/helpers_file_XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    // The single quotes keep the path one shell word. The template above puts no quote character
    // into it.
    ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Runs the command through the shell and returns its standard output. A failed start gives an
// empty string, and the exit status is dropped.
std::string RunAndRead(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return out;
    // fread returns 0 at the end of the output, which ends the loop. A short last block is
    // appended by its count, as the buffer has no terminator.
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof(buf), p)) out.append(buf, n);
    pclose(p);
    return out;
}

}  // namespace

TEST(ModulePathTest, IsTheExecutablesDirectoryWithTrailingSlash) {
    std::string dir = GetModulePath(nullptr);
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ('/', dir.front());
    EXPECT_EQ('/', dir.back());
    char name[256];
    ASSERT_TRUE(GetModuleName(nullptr, name, sizeof(name), "ignored"));
    EXPECT_EQ("wbaselib_helpers_file_test", std::string(name));
    // Joining without a separator works because the directory ends in a slash, as checked above.
    EXPECT_TRUE(Exists(dir + name));
}

TEST(ModulePathTest, NameThatDoesNotFitIsRefused) {
    char name[8] = "keep";
    EXPECT_FALSE(GetModuleName(nullptr, name, sizeof(name), nullptr));
    // sizeof of the literal includes the terminator: 26 characters need 27 bytes. A size of 26
    // must therefore be refused and 27 accepted.
    char exact[sizeof("wbaselib_helpers_file_test")];
    EXPECT_FALSE(GetModuleName(nullptr, exact, sizeof(exact) - 1, nullptr));
    EXPECT_TRUE(GetModuleName(nullptr, exact, sizeof(exact), nullptr));
}

// Fault: the directory was taken as a legacy code page; it is UTF-8 bytes.
TEST(ModulePathTest, DirectoryWithChineseNameIsKeptAsUtf8) {
    TempDir tmp;
    // The trailing slash matters: the fixture prints its directory with one, and the output is
    // compared with this string.
    std::string dir = tmp.path() + "/用户/app/";
    ASSERT_TRUE(WCreateDirectoryEx(dir.c_str()));
    std::string src = std::string(GetModulePath(nullptr)) + "helpers_print_module_path";
    ASSERT_TRUE(Exists(src));
    std::string dst = dir + "helpers_print_module_path";
    // The fixture reports its own location, so it has to be copied into the directory and run from
    // there.
    ASSERT_EQ(0, std::system(("cp '" + src + "' '" + dst + "'").c_str()));
    EXPECT_EQ(dir + "\nhelpers_print_module_path\n", RunAndRead("'" + dst + "'"));
}

TEST(DynamicLibraryTest, LoadsFindsAndFrees) {
    WDynamicLibrary lib;
    // A lookup before any load gives null, and the same holds again after FreeLibrary below.
    EXPECT_EQ(nullptr, lib.GetFunction("HelpersProbeAnswer"));
    std::string path = std::string(GetModulePath(nullptr)) + "libhelpers_probe.so";
    ASSERT_TRUE(lib.LoadLibrary(path.c_str()));
    auto fn = reinterpret_cast<int (*)()>(lib.GetFunction("HelpersProbeAnswer"));
    ASSERT_NE(nullptr, fn);
    EXPECT_EQ(42, fn());
    EXPECT_EQ(nullptr, lib.GetFunction("NoSuchSymbol"));
    // From here on fn points into a library that was released, so it must not be called again.
    lib.FreeLibrary();
    EXPECT_EQ(nullptr, lib.GetFunction("HelpersProbeAnswer"));
}

TEST(DynamicLibraryTest, RefusesMissingNullAndOverlongPaths) {
    WDynamicLibrary lib;
    EXPECT_FALSE(lib.LoadLibrary(nullptr));
    EXPECT_FALSE(lib.LoadLibrary("/nonexistent/libnothing.so"));
    // One slash and 255 letters make 256 characters.
    std::string longPath = "/" + std::string(255, 'a');
    EXPECT_FALSE(lib.LoadLibrary(longPath.c_str()));
    EXPECT_EQ(nullptr, lib.GetFunction("HelpersProbeAnswer"));
}

TEST(CreateDirectoryTest, CreatesParentsWithMixedSeparators) {
    TempDir tmp;
    std::string path = tmp.path() + "\\a\\b/c";
    EXPECT_TRUE(WCreateDirectoryEx(path.c_str()));
    // Checking with forward slashes shows that each backslash became a separator and not part of a
    // directory name.
    EXPECT_TRUE(IsDir(tmp.path() + "/a/b/c"));
    EXPECT_TRUE(WCreateDirectoryEx(path.c_str()));  // already there
}

TEST(CreateDirectoryTest, RelativeBackslashPathIsCreatedBelowTheWorkingDirectory) {
    TempDir tmp;
    char old[4096];
    ASSERT_NE(nullptr, getcwd(old, sizeof(old)));
    ASSERT_EQ(0, chdir(tmp.path().c_str()));
    // The working directory belongs to the whole process. Both results are therefore stored and
    // checked only after the old directory is restored, so a failed check cannot leave later tests
    // in a directory that TempDir deletes.
    BOOL made = WCreateDirectoryEx("a\\b\\c");
    BOOL again = WCreateDirectoryEx("a\\b\\c");
    ASSERT_EQ(0, chdir(old));
    EXPECT_TRUE(made);
    EXPECT_TRUE(again);
    EXPECT_TRUE(IsDir(tmp.path() + "/a/b/c"));
}

TEST(CreateDirectoryTest, RefusesNullOverlongAndAFileInTheWay) {
    TempDir tmp;
    EXPECT_FALSE(WCreateDirectoryEx(nullptr));
    std::string longPath = tmp.path() + "/" + std::string(256, 'x');
    EXPECT_FALSE(WCreateDirectoryEx(longPath.c_str()));
    WriteFile(tmp.path() + "/file", "x");
    // A file of that name is not a directory.
    EXPECT_FALSE(WCreateDirectoryEx((tmp.path() + "/file").c_str()));
    // A file in the place of a parent directory stops the creation as well.
    EXPECT_FALSE(WCreateDirectoryEx((tmp.path() + "/file/sub").c_str()));
}

TEST(CreateDirectoryTest, UsesTheGivenMode) {
    TempDir tmp;
    std::string path = tmp.path() + "/private/logs";
    // 0700 grants nothing to group or others, so a umask that clears only such bits does not
    // change the result.
    ASSERT_TRUE(WCreateDirectoryEx(path.c_str(), 0700));
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    // The mask drops the file type bits, which st_mode also holds.
    EXPECT_EQ(0700u, st.st_mode & 0777u);
}

TEST(RemoveDirectoryTest, RemovesANestedTree) {
    TempDir tmp;
    std::string root = tmp.path() + "/tree";
    // Files are placed at three depths because a directory can be removed only once it is empty,
    // so the removal has to work from the bottom up.
    ASSERT_TRUE(WCreateDirectoryEx((root + "/x/y/z").c_str()));
    WriteFile(root + "/top.txt", "1");
    WriteFile(root + "/x/y/mid.txt", "2");
    WriteFile(root + "/x/y/z/deep.txt", "3");
    EXPECT_TRUE(WRemoveDirectoryEx(root.c_str()));
    EXPECT_FALSE(Exists(root));
}

// Fault: a link inside the tree must be removed as a link, never followed.
TEST(RemoveDirectoryTest, LinkToOutsideDirectoryLeavesTheOutsideFileAlone) {
    TempDir tmp;
    std::string outside = tmp.path() + "/outside";
    std::string root = tmp.path() + "/tree/";
    ASSERT_TRUE(WCreateDirectoryEx(outside.c_str()));
    ASSERT_TRUE(WCreateDirectoryEx((root + "sub").c_str()));
    WriteFile(outside + "/keep.txt", "precious");
    // One link leads to a directory and one to a file. Following either would destroy keep.txt
    // outside the tree.
    ASSERT_EQ(0, symlink(outside.c_str(), (root + "sub/link").c_str()));
    ASSERT_EQ(0, symlink((outside + "/keep.txt").c_str(), (root + "filelink").c_str()));
    EXPECT_TRUE(WRemoveDirectoryEx(root.c_str()));
    EXPECT_FALSE(Exists(root));
    EXPECT_TRUE(Exists(outside + "/keep.txt"));
}

TEST(RemoveDirectoryTest, PathThatIsALinkIsNotEntered) {
    TempDir tmp;
    std::string outside = tmp.path() + "/outside";
    ASSERT_TRUE(WCreateDirectoryEx(outside.c_str()));
    WriteFile(outside + "/keep.txt", "precious");
    std::string link = tmp.path() + "/link";
    ASSERT_EQ(0, symlink(outside.c_str(), link.c_str()));
    // When the given path is itself a link, the call fails and the link's target keeps its
    // content.
    EXPECT_FALSE(WRemoveDirectoryEx(link.c_str()));
    EXPECT_TRUE(Exists(outside + "/keep.txt"));
}

TEST(RemoveDirectoryTest, NullEmptyMissingAndOverlong) {
    // Null and empty paths count as nothing to remove and succeed, while a path that is named but
    // missing fails.
    EXPECT_TRUE(WRemoveDirectoryEx(nullptr));
    EXPECT_TRUE(WRemoveDirectoryEx(""));
    EXPECT_FALSE(WRemoveDirectoryEx("/tmp/helpers_file_no_such_dir_here"));
    std::string longPath = "/tmp/" + std::string(250, 'x');
    EXPECT_FALSE(WRemoveDirectoryEx(longPath.c_str()));
}
