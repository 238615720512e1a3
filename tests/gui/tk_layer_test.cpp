// The Tk layer on a real display: text in both directions, errors from C++
// commands and from Tk, the event loop's end, one root after another, the icon.
#include <gtest/gtest.h>

#include <stdexcept>

#include "driver/tk/ico.hpp"
#include "driver/tk/icon.hpp"
#include "driver/tk/root.hpp"
#include "driver/tk/widgets.hpp"
#include "tests/gui/gui_support.hpp"

namespace {

// A type of its own, so that EXPECT_THROW passes when the C++ exception itself comes out of Tk
// again, not merely some std::runtime_error made from its message.
class Refused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

TEST(TkLayer, TextKeepsEveryCharacterBothWays) {
  tk::Root root;
  // The length 10 counts the NUL: 3 characters, the NUL and 6 more. Without it the string would be
  // built from a C string and end after "nul".
  const std::vector<std::string> texts = {"検査用栞付結合データ.pdf", "[$x] {\"a\" \\b}; c", "emoji 😀 after",
                                          std::string("nul\0inside", 10), ""};
  for (const std::string& text : texts) {
    root.set_var("v", text);
    EXPECT_EQ(root.get_var("v"), text);
    const tk::Widget label(tk::Widget::main_window(root), "label", "l", {{"-text", text}});
    EXPECT_EQ(label.cget("-text"), text);
    // Each round creates a label at the same path, and Tk refuses a path that is still in use, so
    // the old one has to go first.
    root.call({"destroy", label.path()});
  }
}

TEST(TkLayer, ExceptionOfACommandReachesTheCallerWithItsType) {
  tk::Root root;
  root.create_command("refuse", [] { throw Refused("no"); });
  const tk::Widget button(tk::Widget::main_window(root), "button", "b", {{"-command", "refuse"}});
  // Two ways into the same command: through the button's own Tcl script, then straight from an
  // evaluated script.
  EXPECT_THROW(root.call({button.path(), "invoke"}), Refused);
  EXPECT_THROW(root.eval("refuse"), Refused);
  // Caught by Tcl code, the error stays there and nothing is left pending.
  EXPECT_EQ(root.eval("catch refuse"), "1");
  // An exception still held back from the caught call would come out of one of these two calls.
  root.update();
  EXPECT_EQ(root.call({"expr", "1+1"}), "2");
}

TEST(TkLayer, EventLoopEndsWithTheWindowAndPassesErrorsOn) {
  {
    tk::Root root;
    // The delay puts the destruction inside the running loop. The test hangs here if mainloop does
    // not notice that its window is gone.
    root.eval("after 20 {destroy .}");
    root.mainloop();
    EXPECT_FALSE(root.exists());
  }
  {
    tk::Root root;
    root.create_command("refuse", [] { throw Refused("from an event"); });
    root.eval("after 20 refuse");
    // The exception leaves mainloop, but the window stays: an error in an event ends the loop and
    // not the root.
    EXPECT_THROW(root.mainloop(), Refused);
    EXPECT_TRUE(root.exists());
  }
  {
    tk::Root root;
    root.eval("after 20 {error {a Tk failure}}");
    try {
      root.mainloop();
      FAIL() << "no error";
    } catch (const tk::Error& e) {
      EXPECT_STREQ(e.what(), "a Tk failure");
    }
  }
  {
    tk::Root root;
    // In contrast to the first block, quit ends the loop and leaves the window standing.
    root.create_command("stop", [&root] { root.quit(); });
    root.eval("after 20 stop");
    root.mainloop();
    EXPECT_TRUE(root.exists());
  }
}

TEST(TkLayer, VariablesOutliveTheWindowAndTypedReadsRefuseOtherText) {
  tk::Root root;
  const tk::BooleanVar flag(root, "flag", true);
  const tk::DoubleVar ratio(root, "ratio", 0.75);
  // The reads below come after this on purpose: the values belong to the interpreter, which is
  // still there when the main window is not.
  root.destroy();
  EXPECT_TRUE(flag.get());
  EXPECT_DOUBLE_EQ(ratio.get(), 0.75);
  ratio.set_text("3.5");
  EXPECT_DOUBLE_EQ(ratio.get(), 3.5);
  // Storing text that is no number succeeds; it is the typed read that throws. The same holds for
  // the flag below.
  ratio.set_text("abc");
  EXPECT_THROW(ratio.get(), tk::Error);
  flag.set_text("maybe");
  EXPECT_THROW(flag.get(), tk::Error);
}

TEST(TkLayer, NoDisplayIsAnError) {
  // Copied into a string before unsetenv, because the pointer getenv returns need not survive a
  // change of the environment.
  const std::string display = getenv("DISPLAY");
  unsetenv("DISPLAY");
  EXPECT_THROW(tk::Root(), tk::Error);
  // Put back before the next root is made, and for the tests that follow in the same process.
  setenv("DISPLAY", display.c_str(), 1);
  tk::Root after_the_failure;
  EXPECT_TRUE(after_the_failure.exists());
}

TEST(Icon, ProjectIconHoldsBitmapAndPngPictures) {
  const auto pictures = tk::read_ico(testsupport::read_file(guitest::project_icon_path()));
  ASSERT_EQ(pictures.size(), 4u);
  for (const int i : {0, 1, 2}) {
    EXPECT_TRUE(pictures[i].png.empty());
    // Four bytes for each pixel, red, green, blue and alpha, with no padding between rows.
    EXPECT_EQ(pictures[i].rgba.size(), std::size_t(pictures[i].width) * pictures[i].height * 4);
  }
  EXPECT_EQ(pictures[0].width, 16);
  EXPECT_EQ(pictures[3].width, 256);
  EXPECT_FALSE(pictures[3].png.empty());
  // The corner is transparent, the document's blue edge opaque.
  const auto& small = pictures[1];
  EXPECT_EQ(small.rgba[3], 0);
  // Byte offset of the pixel in row 16, column 6. From there +0 is red, +2 blue and +3 alpha.
  const std::size_t edge = (std::size_t(16) * small.width + 6) * 4;
  EXPECT_EQ(small.rgba[edge + 3], 255);
  EXPECT_GT(small.rgba[edge + 2], small.rgba[edge]);
}

TEST(Icon, SetsThePicturesAsTheWindowIcon) {
  tk::Root root;
  tk::set_window_icon(root, guitest::project_icon_path());
  root.update();
  std::string sizes;
  // The property is a list of 32-bit values, each picture led by its width and height. With -len
  // 16 xprop shows the first four values, so finding 256, 256 means that the largest picture comes
  // first.
  testsupport::run_command(
      "xprop -id " + std::to_string(guitest::toplevel_id(root)) + " -f _NET_WM_ICON 32c -len 16 _NET_WM_ICON", &sizes);
  EXPECT_NE(sizes.find("= 256, 256"), std::string::npos) << sizes;
}

TEST(Icon, MissingOrUnusableFilesAreErrorsWithTheReason) {
  tk::Root root;
  testsupport::TempDir dir;
  const std::string good = testsupport::read_file(guitest::project_icon_path());
  struct Case {
    std::string bytes;
    std::string reason;
  };
  // The literals with NUL bytes need explicit lengths. In the last case 6 + 8 + 8 = 22 bytes come
  // before a block of 1 + 39 = 40 bytes.
  const std::vector<Case> cases = {
      {"", "not an icon file"},
      {"GIF89a not an icon at all", "not an icon file"},
      {good.substr(0, 200), "icon picture 1 ends early"},
      {std::string("\0\0\1\0\1\0", 6) + std::string(8, '\0') + std::string("\x28\0\0\0\x16\0\0\0", 8) +
           std::string("\x28", 1) + std::string(39, '\0'),
       "icon picture 1 has an unusable bitmap header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    testsupport::write_file(dir / "bad.ico", c.bytes);
    try {
      tk::set_window_icon(root, dir / "bad.ico");
      ADD_FAILURE() << "accepted: " << c.reason;
    } catch (const tk::Error& e) {
      EXPECT_EQ(std::string(e.what()), "\"" + (dir / "bad.ico") + "\" is not a usable icon file: " + c.reason);
    }
  }
  // A file that cannot be opened gives the system's reason and lacks the "is not a usable icon
  // file" wording of the cases above.
  try {
    tk::set_window_icon(root, dir / "missing.ico");
    ADD_FAILURE() << "accepted a missing file";
  } catch (const tk::Error& e) {
    EXPECT_EQ(std::string(e.what()), "couldn't open \"" + (dir / "missing.ico") + "\": No such file or directory");
  }
}

}  // namespace
