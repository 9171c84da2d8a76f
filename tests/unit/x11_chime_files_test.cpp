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

// Gives each test an empty folder of its own and removes it with its contents afterwards.
struct ChimeFolder : ::testing::Test {
  std::string folder;
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/blc-chime-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder = name;
  }
  void TearDown() override {
    const std::string command = "rm -rf '" + folder + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  // FindFile in a child that runs as nobody when we are root (root reads anything).
  static std::string FoundAsUnprivileged(const std::string& path) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
      close(pipeFds[0]);
      // The group goes first: once the user is changed, the process no longer has the right to
      // change its group.
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(1);
      const std::string found = FindFile(path);
      const bool written =
          write(pipeFds[1], found.data(), found.size()) == static_cast<ssize_t>(found.size());
      // _exit leaves without running the exit handlers or flushing the output buffers inherited
      // from the test program.
      _exit(written ? 0 : 1);
    }
    // The parent has to close its copy of the writing end, or read would never report the end of
    // the data.
    close(pipeFds[1]);
    std::string found;
    char buffer[256];
    // Reads to the end before waiting for the child, so the child cannot get stuck on a full pipe.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) found.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? found : "child failed";
  }
  // The temporary stream is closed at the end of its statement, so the file is complete when the
  // path is returned. Four bytes are enough, as these tests only look files up.
  std::string Write(const std::string& name) {
    const std::string path = folder + "/" + name;
    std::ofstream(path) << "RIFF";
    return path;
  }
};

// The program's folder is kept as it is, even with a backslash in it, and only what follows is
// turned into slashes: "/opt/a\b" plus "\hour.wav" gives "/opt/a\b/hour.wav". A chime file
// replaces the path only if it is exactly that folder plus "\hour.wav"; another name or another
// folder is left alone.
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
  for (const auto& c : cases) {
    EXPECT_EQ(PosixPath(c.folder, c.path, c.chime), c.posix) << c.path << " chime " << c.chime;
  }
}

TEST(ChimePaths, ProgramFolderHoldsTheProgram) {
  const std::string folder = desktop::x11::ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder[0], '/');
  struct stat info;
  // Relies on the test binary being called unit_tests.
  EXPECT_EQ(stat((folder + "/unit_tests").c_str(), &info), 0) << folder;
  // Directly under the root the folder is "/", not an empty string.
  EXPECT_EQ(desktop::x11::FolderOf("/x"), "/");
  EXPECT_EQ(desktop::x11::FolderOf("/a/b/c"), "/a/b");
}

TEST_F(ChimeFolder, OnlyReadableRegularFilesAreFound) {
  const std::string file = Write("hour.wav");
  EXPECT_EQ(FindFile(file), "hour.wav");
  EXPECT_EQ(FindFile(folder + "/missing.wav"), "");

  ASSERT_EQ(mkdir((folder + "/dir.wav").c_str(), 0755), 0);
  EXPECT_EQ(FindFile(folder + "/dir.wav"), "") << "a folder of that name";

  // Never opened: a reader would wait for a writer.
  ASSERT_EQ(mkfifo((folder + "/pipe.wav").c_str(), 0644), 0);
  EXPECT_EQ(FindFile(folder + "/pipe.wav"), "") << "a pipe of that name";

  ASSERT_EQ(symlink(file.c_str(), (folder + "/link.wav").c_str()), 0);
  EXPECT_EQ(FindFile(folder + "/link.wav"), "link.wav") << "a link to a file";
  // The target is relative to the link's own folder, where nothing of that name exists.
  ASSERT_EQ(symlink("nowhere", (folder + "/dangling.wav").c_str()), 0);
  EXPECT_EQ(FindFile(folder + "/dangling.wav"), "") << "a link to nothing";

  const std::string locked = Write("locked.wav");
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  // mkdtemp creates the folder for its owner only. Without opening it, the unprivileged child
  // could not get in, and the locked file would be missed for the wrong reason.
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  EXPECT_EQ(FoundAsUnprivileged(locked), "") << "a file that cannot be read";
  // The counterpart: the child can enter the folder and read there, so the result above is down to
  // the file's mode.
  EXPECT_EQ(FoundAsUnprivileged(file), "hour.wav") << "the same look-up, readable";
}

TEST_F(ChimeFolder, ServicesLookUpTheChimeTheAppNames) {
  // The app's own join: its folder, then "\hour.wav"; --chime names the file.
  desktop::sound::WavePlayer sound;
  // The services are handed sound, end and window, so these are declared first; locals are
  // destroyed in reverse order and outlast them.
  desktop::x11::ProcessEnd end(sound);
  x11test::ScriptedWindow window;
  desktop::x11::X11Services services({}, folder + "/bell.wav", sound, end, window, nullptr);
  // Has the form of folder plus "\hour.wav", so it stands for the bell.wav given above, and Dir
  // answers with that file's name.
  const std::string chime = services.AppPath() + "\\hour.wav";
  EXPECT_EQ(services.Dir(chime, 0), "") << "not there yet";
  Write("bell.wav");
  EXPECT_EQ(services.Dir(chime, 0), "bell.wav");
  // The same services object is asked again after each change on disk, so an answer remembered
  // from an earlier look-up would fail here.
  ASSERT_EQ(unlink((folder + "/bell.wav").c_str()), 0);
  ASSERT_EQ(mkdir((folder + "/bell.wav").c_str(), 0755), 0);
  EXPECT_EQ(services.Dir(chime, 0), "") << "a folder of that name";
}

}  // namespace
