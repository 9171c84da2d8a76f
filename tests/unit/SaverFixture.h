#pragma once
// A saver on the scripted desktop, and readings of its lamps.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "app/Form1.h"
#include "tests/fake/ScriptedDesktop.h"

namespace testing_support {

// "Form1"'s handle as the fake reports it, as the call log prints it.
inline const std::string kWindow = std::to_string(fake::ScriptedDesktop::kWindow);

// One row's lamps, most significant first: '1' lit, '0' unlit, '-' never set.
// Fails the test when a lamp's picture disagrees with its tag.
inline std::string Row(const app::Form1& form, const desktop::ControlArray<desktop::Image>& row) {
  std::string text;
  for (int bit = row.Count() - 1; bit >= 0; --bit) {
    const desktop::Image& lamp = row(bit);
    const std::string& tag = lamp.Tag();
    if (tag.empty()) {
      EXPECT_TRUE(lamp.Picture().empty()) << lamp.DisplayName() << " has a picture but no tag";
      text += '-';
      continue;
    }
    EXPECT_TRUE(tag == "0" || tag == "1") << lamp.DisplayName() << " tag " << tag;
    EXPECT_EQ(lamp.Picture(), form.LED(tag == "1" ? 1 : 0).Picture())
        << lamp.DisplayName() << " shows the wrong picture for tag " << tag;
    text += tag;
  }
  return text;
}

// "hhhhh mmmmmm ssssss"
inline std::string Lamps(const app::Form1& form) {
  return Row(form, form.LedH) + " " + Row(form, form.LedM) + " " + Row(form, form.LedS);
}

// What the lamps must show for a time.
inline std::string Expected(int hour, int minute, int second) {
  auto bits = [](int value, int width) {
    std::string text;
    for (int bit = width - 1; bit >= 0; --bit) text += (value >> bit & 1) ? '1' : '0';
    return text;
  };
  return bits(hour, 5) + " " + bits(minute, 6) + " " + bits(second, 6);
}

// A test name made of a case's text: letters and digits kept, the rest spelt.
inline std::string CaseName(const std::string& text, std::size_t index) {
  std::string name;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else {
      name += c == '/'   ? "Slash"
              : c == ' ' ? "Blank"
              : c == ':' ? "Colon"
              : c == '-' ? "Dash"
                         : "X";
    }
  }
  return (name.empty() ? "Empty" : name) + "_" + std::to_string(index);
}

struct SaverTest : ::testing::Test {
  fake::ScriptedDesktop desktop;
  app::Form1* form = nullptr;

  app::Form1& Start(const std::string& arguments = "/s") {
    desktop.arguments = arguments;
    form = &desktop.Start<app::Form1>();
    return *form;
  }
};

}  // namespace testing_support
