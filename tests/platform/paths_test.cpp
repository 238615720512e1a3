#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/paths.hpp"

namespace {

using platform::PathStyle;

TEST(PathJoin, AddsNoSecondSeparator) {
  // Windows adds a backslash unless the parent ends in a slash, a backslash or a colon: "D:" gives
  // "D:a.pdf". Posix looks for a slash only, so a backslash at the end is part of the name and a
  // slash still follows it.
  struct Case {
    const char* parent;
    const char* name;
    PathStyle style;
    const char* joined;
  } cases[] = {
      {"D:/工事/資料", "01_契約", PathStyle::Windows, "D:/工事/資料\\01_契約"},
      {"D:/工事/資料\\01_契約", "a.pdf", PathStyle::Windows, "D:/工事/資料\\01_契約\\a.pdf"},
      {"D:/", "a.pdf", PathStyle::Windows, "D:/a.pdf"},
      {"D:\\", "a.pdf", PathStyle::Windows, "D:\\a.pdf"},
      {"D:", "a.pdf", PathStyle::Windows, "D:a.pdf"},
      {"/data/in", "a.pdf", PathStyle::Posix, "/data/in/a.pdf"},
      {"/", "a.pdf", PathStyle::Posix, "/a.pdf"},
      {"/data/in\\", "a.pdf", PathStyle::Posix, "/data/in\\/a.pdf"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::join(c.parent, c.name, c.style), c.joined) << c.parent;
}

TEST(PathRelative, RemovesOnlyTheLeadingFolderThenSplits) {
  using platform::relative_to;
  using platform::split;
  using V = std::vector<std::string>;
  EXPECT_EQ(split(relative_to("D:/工事/資料\\01_契約\\a.pdf", "D:/工事/資料", PathStyle::Windows), PathStyle::Windows),
            (V{"01_契約", "a.pdf"}));
  // A drive root is followed by no backslash, so nothing is removed.
  EXPECT_EQ(split(relative_to("D:/sub\\a.pdf", "D:/", PathStyle::Windows), PathStyle::Windows), (V{"D:/sub", "a.pdf"}));
  // The input folder itself: the whole path, split at backslashes.
  EXPECT_EQ(split(relative_to("D:/工事/空", "D:/工事/空", PathStyle::Windows), PathStyle::Windows), (V{"D:/工事/空"}));
  EXPECT_EQ(split(relative_to("D:\\out\\temp_folder", "D:\\out\\temp_folder", PathStyle::Windows), PathStyle::Windows),
            (V{"D:", "out", "temp_folder"}));
  // The folder's text recurring inside the path stays there.
  EXPECT_EQ(split(relative_to("/data/2024/data/report.pdf", "/data", PathStyle::Posix), PathStyle::Posix),
            (V{"2024", "data", "report.pdf"}));
  // Empty components are kept.
  EXPECT_EQ(split("a\\\\b", PathStyle::Windows), (V{"a", "", "b"}));
}

TEST(NormalForm, UnifiesSeparatorsAndDropsEmptyAndDotComponents) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/a//b/./c/../d/", "/a/b/c/../d"}, {"/", "/"}, {"", "."}, {"./x", "x"}, {"../x", "../x"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(platform::normal_form(in, PathStyle::Posix), out) << in;
  // Windows text: backslashes throughout, the drive and its root kept.
  const std::vector<std::pair<std::string, std::string>> windows = {
      {"D:/工事//出力/./", "D:\\工事\\出力"}, {"D:/", "D:\\"}, {"D:x/y", "D:x\\y"}, {"\\a/b", "\\a\\b"}};
  for (const auto& [in, out] : windows) EXPECT_EQ(platform::normal_form(in, PathStyle::Windows), out) << in;
}

TEST(PathRelative, BelowTheTopOfAWalk) {
  EXPECT_EQ(platform::relative_below("/in/a/b", "/in", PathStyle::Posix), "a/b");
  // A top that ends in a separator: the walk adds none after it.
  EXPECT_EQ(platform::relative_below("/in/a", "/in/", PathStyle::Posix), "a");
  EXPECT_EQ(platform::relative_below("D:/in\\a\\b", "D:/in", PathStyle::Windows), "a\\b");
}

TEST(PathParts, ParentAndFileName) {
  EXPECT_EQ(platform::parent_path("/a/b/c.pdf"), "/a/b");
  EXPECT_EQ(platform::parent_path("/c.pdf"), "/");
  EXPECT_EQ(platform::file_name("/a/b/c.pdf"), "c.pdf");
  EXPECT_EQ(platform::parent_path("D:/x\\y.pdf", PathStyle::Windows), "D:/x");
  // A file at a drive root: its folder is the root, and the working copy beside it
  // is the drive, one backslash and its name.
  const std::string root = platform::parent_path("D:/r.pdf", PathStyle::Windows);
  EXPECT_EQ(root, "D:/");
  EXPECT_EQ(platform::join(platform::normal_form(root, PathStyle::Windows), "temp_folder", PathStyle::Windows),
            "D:\\temp_folder");
  EXPECT_EQ(platform::normalize_absolute("/a/./b/../c/"), "/a/c");
}

}  // namespace
