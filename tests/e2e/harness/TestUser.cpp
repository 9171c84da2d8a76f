#include "TestUser.h"

#include <pwd.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "Files.h"
#include "Wait.h"

namespace e2e {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The comment that marks an account as the tests' own.
constexpr char kMark[] = "Binary LED Clock test user";

// Other runs may hold the lock of /etc/passwd for a moment: useradd and
// userdel then fail with 10, and a retry succeeds.
int RunAccountTool(const std::vector<std::string>& argv) {
  SpawnOptions options;
  options.argv = argv;
  int status = 0;
  WaitUntil(
      [&] {
        status = RunToEnd(options, seconds(30));
        return status != 10;
      },
      seconds(5), milliseconds(250));
  return status;
}

// The uid of a live process, -1 for a zombie or one that is gone.
long ProcessUid(const std::string& pid) {
  std::ifstream status("/proc/" + pid + "/status");
  std::string line;
  bool zombie = false;
  long uid = -1;
  while (std::getline(status, line)) {
    if (line.rfind("State:", 0) == 0) zombie = line.find('Z') != std::string::npos;
    if (line.rfind("Uid:", 0) == 0) uid = std::strtol(line.c_str() + 4, nullptr, 10);
  }
  return zombie ? -1 : uid;
}

// The pid namespace a process is in ("pid:[4026531836]"); "" once it is gone.
std::string PidNamespaceOf(const std::string& pid) {
  char target[64];
  const ssize_t length = readlink(("/proc/" + pid + "/ns/pid").c_str(), target, sizeof target - 1);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

TestUser::TestUser(std::string name) : name_(std::move(name)) {
  const passwd* found = getpwnam(name_.c_str());
  if (found) {
    ours_ = std::string(found->pw_gecos) == kMark;
  } else {
    const int status =
        RunAccountTool({"useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent",
                        "--shell", "/usr/sbin/nologin", "--comment", kMark, name_});
    if (status != 0) {
      throw std::runtime_error("useradd " + name_ + " failed with " + std::to_string(status));
    }
    found = getpwnam(name_.c_str());
    if (!found) throw std::runtime_error("no account " + name_ + " after useradd");
    ours_ = true;
  }
  uid_ = found->pw_uid;
}

TestUser::~TestUser() {
  if (!ours_) return;
  for (int signal : {SIGTERM, SIGKILL}) {
    for (pid_t pid : Processes()) kill(pid, signal);
    if (WaitUntil([&] { return Processes().empty(); }, seconds(3), milliseconds(50))) break;
  }
  // --force: ended processes of the user may stay as zombies, which userdel
  // would otherwise count as the user still logged in.
  RunAccountTool({"userdel", "--force", name_});
}

void TestUser::SetPassword(const std::string& password) const {
  if (!ours_) throw std::runtime_error("will not set the password of " + name_ + ", not ours");
  const std::string input = MakeTempDir("/tmp", "blc-chpasswd-");
  WriteFile(input + "/in", name_ + ":" + password + "\n");
  SpawnOptions options;
  options.argv = {"sh", "-c", "chpasswd < \"$0\"", input + "/in"};
  const int status = RunToEnd(options, seconds(30));
  RemoveTree(input);
  if (status != 0) throw std::runtime_error("chpasswd failed with " + std::to_string(status));
}

std::vector<std::string> TestUser::Command(const EnvVars& env,
                                           const std::vector<std::string>& argv) const {
  std::vector<std::string> command = {"runuser", "-u", name_, "--", "env"};
  for (const auto& [variable, value] : env) command.push_back(variable + "=" + value);
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

std::vector<pid_t> TestUser::Processes() const {
  // Only this pid namespace's: the machine's /proc also lists the processes of
  // the roots and desks run in namespaces of their own, whose accounts may have
  // the same uid (useradd --system gives each fresh root's first one 999).
  const std::string ours = PidNamespaceOf("self");
  return ProcessesWhere([&](pid_t pid) {
    const std::string id = std::to_string(pid);
    return ProcessUid(id) == static_cast<long>(uid_) && PidNamespaceOf(id) == ours;
  });
}

}  // namespace e2e
