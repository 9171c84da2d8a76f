#pragma once
// An unprivileged account for a host that will not run as root (or a test
// that must not): made as a system user, so its uid is never a person's, and
// removed with its group when the test is done. Needs root.
#include <sys/types.h>

#include <string>
#include <vector>

#include "Process.h"

namespace e2e {

class TestUser {
 public:
  // Makes the account, or takes over one a killed run of the tests left.
  // An account of that name the tests did not make is used as it is and kept.
  explicit TestUser(std::string name);  // throws std::runtime_error
  ~TestUser();  // made here: ends the user's processes, then removes the account
  TestUser(const TestUser&) = delete;
  TestUser& operator=(const TestUser&) = delete;

  const std::string& Name() const { return name_; }
  uid_t Uid() const { return uid_; }
  // Only on an account made here.
  void SetPassword(const std::string& password) const;
  // A command line that runs argv as this user with env (and nothing else
  // of root's but the rest of the environment).
  std::vector<std::string> Command(const EnvVars& env, const std::vector<std::string>& argv) const;
  // Live processes that run as this user.
  std::vector<pid_t> Processes() const;

 private:
  std::string name_;
  uid_t uid_ = 0;
  bool ours_ = false;
};

}  // namespace e2e
