/*
 * Turns the arguments and the host's window variable into one Options value. The loop in
 * ParseOptions only gathers what was given; the mode is chosen after it, so the order of the
 * options does not decide which one wins. Both number parsers write their result only on success
 * and return false otherwise, which ParseOptions turns into BadArguments with a text naming the
 * bad value.
 */
#include "desktop/x11/Options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace desktop::x11 {

namespace {

// "-root" and "--root" alike, as the daemon writes either.
bool Is(const std::string& arg, const char* name) {
  return arg == std::string("-") + name || arg == std::string("--") + name;
}

// A whole number of seconds above zero, in plain decimal digits.
bool ParseIdleSeconds(const std::string& text, unsigned& seconds) {
  // Seven digits, the length of kMaxIdleSeconds, keep the sum below within 32 bits; 0000060 passes
  // as 60, while an eighth digit is refused even when it is a leading zero.
  if (text.empty() || text.size() > 7) return false;
  unsigned long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  if (value == 0 || value > kMaxIdleSeconds) return false;
  seconds = static_cast<unsigned>(value);
  return true;
}

}  // namespace

bool ParseWindowId(const std::string& text, unsigned long& id) {
  // A bare 0x is too short to count as hex and then fails as decimal at the x.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  if (digits.empty()) return false;
  // strtoull would accept leading blanks or a sign and stop quietly at a bad character, so the
  // characters are checked first.
  for (char c : digits) {
    const bool ok =
        hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  // strtoull does not clear errno on success, so an older ERANGE would refuse a good id.
  errno = 0;
  const unsigned long long value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
  if (errno == ERANGE || value > 0xFFFFFFFFull) return false;
  id = static_cast<unsigned long>(value);
  return true;
}

Options ParseOptions(const std::vector<std::string>& args, const char* hostWindowVariable) {
  Options options;
  bool root = false, haveId = false, saver = false, idle = false;
  unsigned long id = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takesValue = Is(arg, "window-id") || Is(arg, "chime") || Is(arg, "idle");
    // Lets the branches below read args[++i] within the list; the value is taken as it stands, so
    // --chime --root names a file called --root.
    if (takesValue && i + 1 == args.size()) throw BadArguments(arg + " needs a value");
    if (Is(arg, "saver")) {
      saver = true;
    } else if (Is(arg, "idle")) {
      if (!ParseIdleSeconds(args[++i], options.idleSeconds)) {
        throw BadArguments(arg + " \"" + args[i] + "\" is no whole number of seconds from 1 to " +
                           std::to_string(kMaxIdleSeconds));
      }
      idle = true;
    } else if (Is(arg, "root")) {
      root = true;
    } else if (Is(arg, "window-id")) {
      if (!ParseWindowId(args[++i], id)) {
        throw BadArguments("window id \"" + args[i] + "\" is not a number");
      }
      haveId = true;
    } else if (Is(arg, "chime")) {
      options.chime = args[++i];
      if (options.chime.empty()) throw BadArguments(arg + " needs a file name");
    } else if (Is(arg, "version")) {
      options.version = true;
    } else if (Is(arg, "help") || arg == "-h") {
      options.help = true;
    } else {
      throw BadArguments("unknown option \"" + arg + "\"");
    }
  }

  if (saver || idle) {
    const char* self = saver ? "--saver" : "--idle";
    if (saver && idle) throw BadArguments("--idle cannot be used with --saver");
    if (root || haveId) {
      throw BadArguments(std::string(self) + " cannot be used with " +
                         (root ? "--root" : "--window-id"));
    }
    options.mode = saver ? Mode::Saver : Mode::Idle;
  } else if (hostWindowVariable && *hostWindowVariable) {
    // A malformed variable throws even when a valid --window-id was given.
    if (!ParseWindowId(hostWindowVariable, options.window)) {
      throw BadArguments(std::string("XSCREENSAVER_WINDOW \"") + hostWindowVariable +
                         "\" is not a number");
    }
    options.mode = Mode::HostWindow;
  } else if (haveId) {
    options.window = id;
    options.mode = Mode::HostWindow;
  } else if (root) {
    options.root = true;
    options.mode = Mode::HostWindow;
  }
  return options;
}

std::string CommandText(Mode mode, const std::vector<std::string>& args) {
  if (mode == Mode::Saver) return "/s";
  std::string text;
  for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
  return text;
}

}  // namespace desktop::x11
