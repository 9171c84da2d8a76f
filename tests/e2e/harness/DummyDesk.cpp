/*
 * Runs a private Xorg server and rearranges its monitors by calling xrandr as a separate program.
 * The constructor starts the server, and each Lay turns a list of outputs into one xrandr call,
 * after ModeFor has registered the modes that are still missing. The sets of known modes and pairs
 * mirror what this one server has been told, so they hold only as long as it lives. A failing step
 * throws.
 */
#include "DummyDesk.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <utility>

#include "Files.h"
#include "XServer.h"

namespace e2e {

namespace {

using std::chrono::seconds;

// Mode timings (CEA and VESA) of the sizes the tests lay out.
struct Timing {
  int width, height;
  // The arguments of xrandr's --newmode after the name: pixel clock in MHz, four horizontal and
  // four vertical positions ending in the totals, then the sync signs. For 800x600, 40.0 MHz /
  // (1056 * 628) gives about 60 Hz.
  const char* line;
};
// ModeFor matches sizes exactly, so a test that lays out another size needs a row here first.
constexpr Timing kTimings[] = {
    {800, 600, "40.0 800 840 968 1056 600 601 605 628 +hsync +vsync"},
    {1024, 768, "65.0 1024 1048 1184 1344 768 771 777 806 -hsync -vsync"},
    {1280, 720, "74.25 1280 1390 1430 1650 720 725 730 750 +hsync +vsync"},
    {1600, 900, "108.0 1600 1624 1704 1800 900 901 904 1000 +hsync +vsync"},
    {1920, 1080, "148.5 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync"},
};

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // The added space flushes the last word; runs of spaces give no empty words.
  for (char c : text + " ") {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

}  // namespace

DummyDesk::DummyDesk(const std::string& workDirectory) : work_(workDirectory) {
  const std::string config = BLC_XORG_DUMMY_CONF;
  int attempt = 0;
  // The -noreset matters: without it the server resets when its last client leaves, and xrandr and
  // xsetroot are such short-lived clients, so their modes and colour would be lost.
  StartedServer server = StartXServer(
      [&](const std::string& display) {
        // The counter lives outside the lambda, so a second try writes xorg-2.log and leaves the
        // first try's log alone.
        const std::string log = work_ + "/xorg-" + std::to_string(++attempt) + ".log";
        // The virtual terminal in use, never switched: a console stays as it was.
        return std::vector<std::string>{"Xorg",      display,     "-config", config,
                                        "-noreset",  "-nolisten", "tcp",     "-novtswitch",
                                        "-sharevts", "-logfile",  log};
      },
      work_ + "/xorg.out");
  display_ = server.display;
  server_ = std::move(server.process);
}

// SIGTERM lets Xorg shut down by itself; it is killed only when ten seconds were not enough.
DummyDesk::~DummyDesk() {
  server_.Signal(SIGTERM);
  if (!server_.WaitExit(seconds(10))) server_.Kill();
}

void DummyDesk::Xrandr(const std::vector<std::string>& arguments) {
  SpawnOptions options;
  options.argv = {"xrandr"};
  options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
  options.env = {{"DISPLAY", display_}};
  options.stdoutPath = options.stderrPath = work_ + "/xrandr.log";
  std::string line;
  for (const auto& word : options.argv) line += word + " ";
  // The log keeps the last call: the one that failed, when one did.
  WriteFile(work_ + "/xrandr-call.txt", line + "\n");
  if (RunToEnd(options, seconds(30)) != 0) throw std::runtime_error("failed: " + line);
}

// Returns the mode's name, such as blc800x600, creating the mode on first use. The name is
// remembered only after xrandr succeeded, because Xrandr throws otherwise.
std::string DummyDesk::ModeFor(int width, int height) {
  const std::string name = "blc" + std::to_string(width) + "x" + std::to_string(height);
  if (modes_.count(name)) return name;
  for (const Timing& timing : kTimings) {
    if (timing.width != width || timing.height != height) continue;
    std::vector<std::string> arguments = {"--newmode", name};
    for (const auto& word : Words(timing.line)) arguments.push_back(word);
    Xrandr(arguments);
    modes_.insert(name);
    return name;
  }
  throw std::runtime_error("no mode timing for " + name);
}

void DummyDesk::Lay(const std::vector<DeskOutput>& outputs) {
  std::vector<std::string> arguments;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const DeskOutput& output = outputs[i];
    const std::string name = "DUMMY" + std::to_string(i);
    const std::string mode = ModeFor(output.width, output.height);
    // The insert reports true only for a new pair, so "DUMMY1 blc800x600" is added once however
    // often it is laid out.
    if (outputModes_.insert(name + " " + mode).second) Xrandr({"--addmode", name, mode});
    arguments.insert(arguments.end(), {"--output", name, "--mode", mode, "--pos",
                                       std::to_string(output.x) + "x" + std::to_string(output.y)});
    if (output.primary) arguments.push_back("--primary");
  }
  // Outputs left over from a larger layout: going from three monitors to one leaves i = 1 and 2,
  // which turns off DUMMY1 and DUMMY2.
  for (int i = static_cast<int>(outputs.size()); i < outputsOn_; ++i) {
    arguments.insert(arguments.end(), {"--output", "DUMMY" + std::to_string(i), "--off"});
  }
  Xrandr(arguments);
  // Set after the call, so a layout that threw leaves the old count standing.
  outputsOn_ = static_cast<int>(outputs.size());
  // The dummy driver probes its outputs only on a full query.
  Xrandr({});
  outputs_ = outputs;

  char colour[16];
  // Gives "#3050ff", the form xsetroot takes.
  std::snprintf(colour, sizeof colour, "#%02x%02x%02x", kDeskRoot.r, kDeskRoot.g, kDeskRoot.b);
  SpawnOptions paint;
  paint.argv = {"xsetroot", "-solid", colour};
  paint.env = {{"DISPLAY", display_}};
  if (RunToEnd(paint, seconds(30)) != 0) throw std::runtime_error("xsetroot failed");
}

}  // namespace e2e
