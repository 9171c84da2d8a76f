// Any argument text on the scripted desktop gives exactly one of three
// outcomes, and the one that the first two characters, lower-cased, call for.
// Input: the argument text, byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Form1.h"
#include "tests/fake/ScriptedDesktop.h"

namespace {

// Starts the form on a scripted desktop with the input as its argument text, then derives one
// outcome from the calls counted there and from the form's state. Rule works out the expected
// outcome from the text alone, and the entry point compares the two. Any disagreement ends in
// Fail, which prints the text as hex bytes, since it may be unprintable, and aborts.
enum class Outcome { Prompt, Run, End };

const char* Name(Outcome outcome) {
  return outcome == Outcome::Prompt ? "prompt" : outcome == Outcome::Run ? "run" : "end";
}

Outcome Rule(const std::string& arguments) {
  // A text shorter than two characters gives a shorter prefix, so "/" alone matches neither switch
  // and means End. Only ASCII letters are folded: "/C:1234" becomes "/c" and means Prompt.
  std::string prefix = arguments.substr(0, 2);
  for (char& c : prefix) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (arguments.empty() || prefix == "/c") return Outcome::Prompt;
  return prefix == "/s" ? Outcome::Run : Outcome::End;
}

[[noreturn]] void Fail(const std::string& arguments, const char* what) {
  std::fprintf(stderr, "dispatch_fuzzer: %s for an argument text of %zu bytes:", what,
               arguments.size());
  for (unsigned char c : arguments) std::fprintf(stderr, " %02x", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string arguments(reinterpret_cast<const char*>(data), size);
  fake::ScriptedDesktop desktop;
  desktop.arguments = arguments;
  const app::Form1& form = desktop.Start<app::Form1>();

  const bool prompted = desktop.CountCalls("MsgBox(") > 0;
  const bool shown = desktop.CountCalls("Form1.Visible=true") > 0;
  const bool ended = desktop.ended();
  const bool prompt = prompted && ended && !shown && !form.SaverRunning;
  const bool run = shown && form.Visible() && form.SaverRunning && !ended && !prompted;
  const bool end = ended && !prompted && !shown && !form.SaverRunning;

  // The three conditions exclude each other, so the sum is 0 or 1. A sum of 0 is a mixed state,
  // such as a form that was shown and then ended.
  if (prompt + run + end != 1) Fail(arguments, "not exactly one outcome");
  const Outcome seen = prompt ? Outcome::Prompt : run ? Outcome::Run : Outcome::End;
  if (seen != Rule(arguments)) {
    std::fprintf(stderr, "dispatch_fuzzer: %s where the rule says %s\n", Name(seen),
                 Name(Rule(arguments)));
    Fail(arguments, "wrong outcome");
  }
  if (desktop.escapedFailures() != 0) Fail(arguments, "a failure escaped a handler");
  return 0;
}
