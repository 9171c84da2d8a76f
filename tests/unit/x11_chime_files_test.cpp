// The chime's file rules of the X11 backend on a real folder: which paths
// the app's Windows-style joins become, and which files count as found.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "X11ScriptedWindow.h"
#include "desktop/sound/WavePlayer.h"
#include "desktop/x11/ChimeFiles.h"
#include "desktop/x11/ProcessEnd.h"
#include "desktop/x11/X11Services.h"

namespace {

using desktop::x11::FindFile;
using desktop::x11::PosixPath;

// Gives each test a new empty folder under /tmp and removes it afterwards, so files of one test
// cannot be found by another.
struct ChimeFolder : ::testing::Test {
  std::string folder;
  void SetUp() override {
    // An array, not a pointer to a literal: mkdtemp writes the chosen name over the X's in place.
    char name[] = "/tmp/blc-chime-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
  }
  void TearDown() override {
    // Removal needs rights on the folder, not on its entries, so the file of mode 0 goes too;
    // links are removed without touching their targets.
    const std::string command = "rm -rf '" + folder + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  // FindFile in a child that runs as nobody when we are root (root reads anything).
  static std::string FoundAsUnprivileged(const std::string& path) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "pipe failed";
    // The rights are dropped in a child because a root process that gives them up this way cannot
    // take them back, and later tests would run as nobody.
    const pid_t child = fork();
    if (child == 0) {
      close(pipeFds[0]);
      // The group goes first: after setuid the process may no longer change it.
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(1);
      const std::string found = FindFile(path);
      // A file that is not found gives an empty string; writing 0 bytes returns 0, which still
      // counts as written.
      const bool written =
          write(pipeFds[1], found.data(), found.size()) == static_cast<ssize_t>(found.size());
      // _exit skips the exit handlers and the buffered output copied from the test process, which
      // would otherwise run or print twice.
      _exit(written ? 0 : 1);
    }
    // The parent's own write end must be closed, or the read loop below would never see the end of
    // the data and would hang.
    close(pipeFds[1]);
    std::string found;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) found.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A text of its own, so that a broken child is not mistaken for the empty answer "not found".
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? found : "child failed";
  }
  // The temporary stream closes at the end of its statement, so the bytes are on file before the
  // path is returned. Four bytes are enough here, as the look-up does not parse them.
  std::string Write(const std::string& name) {
    const std::string path = folder + "/" + name;
    std::ofstream(path) << "RIFF";
    return path;
  }
};

TEST(ChimePaths, FolderVerbatimTailMapped) {
  const struct {
    const char* folder;
    const char* path;
    const char* chime;
    const char* posix;
  } cases[] = {
      {"/usr/libexec/xscreensaver", "/usr/libexec/xscreensaver\\hour.wav", "",
       "/usr/libexec/xscreensaver/hour.wav"},
      {"/", "/\\hour.wav", "", "//hour.wav"},  // joined as it is: two slashes
      {"/opt/a\\b", "/opt/a\\b\\hour.wav", "", "/opt/a\\b/hour.wav"},
      {"/opt/blc", "/opt/blc\\hour.wav", "/srv/bell.wav", "/srv/bell.wav"},
      {"/opt/blc", "/opt/blc\\other.wav", "/srv/bell.wav", "/opt/blc/other.wav"},
      {"/opt/blc", "/elsewhere\\hour.wav", "/srv/bell.wav", "/elsewhere/hour.wav"},
  };
  // Only the separator after the folder changes: with folder /opt/a\b, the path /opt/a\b\hour.wav
  // becomes /opt/a\b/hour.wav, its inner backslash kept. A chime replaces the path only for
  // hour.wav in the program's own folder; another name or another folder is mapped as usual.
  for (const auto& c : cases) {
    EXPECT_EQ(PosixPath(c.folder, c.path, c.chime), c.posix) << c.path << " chime " << c.chime;
  }
}

TEST(ChimePaths, ProgramFolderHoldsTheProgram) {
  const std::string folder = desktop::x11::ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder[0], '/');
  struct stat info;
  // Ties the test to the name of its own binary: a renamed test program must be renamed here too.
  EXPECT_EQ(stat((folder + "/unit_tests").c_str(), &info), 0) << folder;
  EXPECT_EQ(desktop::x11::FolderOf("/x"), "/");
  EXPECT_EQ(desktop::x11::FolderOf("/a/b/c"), "/a/b");
}

TEST_F(ChimeFolder, OnlyReadableRegularFilesAreFound) {
  enum Kind { File, Nothing, Folder, Pipe, LinkToTheFile, LinkToNothing, Unreadable };
  const struct {
    const char* what;
    const char* name;
    Kind kind;
    bool unprivileged;  // looked up as nobody (root reads anything)
    const char* found;
  } cases[] = {
      {"a file", "hour.wav", File, false, "hour.wav"},
      {"nothing of that name", "missing.wav", Nothing, false, ""},
      {"a folder of that name", "dir.wav", Folder, false, ""},
      // Never opened: a reader would wait for a writer.
      {"a pipe of that name", "pipe.wav", Pipe, false, ""},
      {"a link to a file", "link.wav", LinkToTheFile, false, "link.wav"},
      {"a link to nothing", "dangling.wav", LinkToNothing, false, ""},
      {"a file that cannot be read", "locked.wav", Unreadable, true, ""},
      {"the same look-up, readable", "readable.wav", File, true, "readable.wav"},
  };
  const std::string file = Write("target.wav");
  // mkdtemp makes the folder 0700. Left so, nobody could not enter it, and "locked.wav" would be
  // missed for the wrong reason; "readable.wav" is the counter-check that the folder is open.
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  for (const auto& c : cases) {
    const std::string path = folder + "/" + c.name;
    switch (c.kind) {
      case File:
        Write(c.name);
        break;
      case Nothing:
        break;
      case Folder:
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << c.what;
        break;
      case Pipe:
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << c.what;
        break;
      case LinkToTheFile:
        // The answer expected is "link.wav", the name asked for, not that of the target.
        ASSERT_EQ(symlink(file.c_str(), path.c_str()), 0) << c.what;
        break;
      case LinkToNothing:
        ASSERT_EQ(symlink("nowhere", path.c_str()), 0) << c.what;
        break;
      case Unreadable:
        Write(c.name);
        ASSERT_EQ(chmod(path.c_str(), 0), 0) << c.what;
        break;
    }
    EXPECT_EQ(c.unprivileged ? FoundAsUnprivileged(path) : FindFile(path), c.found) << c.what;
  }
}

TEST_F(ChimeFolder, ServicesLookUpTheChimeTheAppNames) {
  // The app's own join: its folder, then "\hour.wav"; --chime names the file.
  desktop::sound::WavePlayer sound;
  desktop::x11::ProcessEnd end(sound);
  x11test::ScriptedWindow window;
  desktop::x11::X11Services services({}, folder + "/bell.wav", sound, end, window, nullptr);
  // Names hour.wav in the app's folder, which the services map to the chime given above; Dir then
  // answers with the name of the real file, "bell.wav".
  const std::string chime = services.AppPath() + "\\hour.wav";
  EXPECT_EQ(services.Dir(chime, 0), "") << "not there yet";
  Write("bell.wav");
  EXPECT_EQ(services.Dir(chime, 0), "bell.wav");
  // The file has to go first, since mkdir fails on a name that exists. The three look-ups in a row
  // also show that Dir looks at the disk each time and keeps no earlier answer.
  ASSERT_EQ(unlink((folder + "/bell.wav").c_str()), 0);
  ASSERT_EQ(mkdir((folder + "/bell.wav").c_str(), 0755), 0);
  EXPECT_EQ(services.Dir(chime, 0), "") << "a folder of that name";
}

}  // namespace
