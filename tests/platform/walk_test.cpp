/*
 * Checks the order in which a folder walk visits folders and how it treats those it cannot or must
 * not enter. Each test builds a small tree, and sorted_walk records one Visit per callback, sorted
 * by name so that the results do not depend on the order in which the file system lists entries.
 * The tests then compare the visited roots with the names listed for each, because a folder can be
 * listed by its parent and still never be visited.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/walk.hpp"
#include "tests/support/support.hpp"

namespace {

using testsupport::TempDir;
namespace fs = std::filesystem;

struct Visit {
  std::string root;
  std::vector<std::string> dirs, files;
};

std::vector<Visit> sorted_walk(const std::string& top) {
  std::vector<Visit> visits;
  // The lists arrive by reference, and sorting dirs in place also sets the order in which the walk
  // descends: a comes before b in the visits because of this sort. The copy is taken after
  // sorting.
  platform::walk(top, [&](const std::string& root, std::vector<std::string>& dirs, std::vector<std::string>& files) {
    std::sort(dirs.begin(), dirs.end());
    std::sort(files.begin(), files.end());
    visits.push_back({root, dirs, files});
  });
  return visits;
}

TEST(Walk, TopDownDepthFirstInTheVisitorsOrder) {
  TempDir dir;
  testsupport::write_file(dir / "b/x/1.txt", "1");
  testsupport::write_file(dir / "a/2.txt", "2");
  testsupport::write_file(dir / "top.txt", "t");
  fs::create_directories(dir / "b/y");
  const auto visits = sorted_walk(dir.path());
  std::vector<std::string> roots;
  for (const Visit& v : visits) roots.push_back(v.root);
  // Both children of b follow b itself, and all of a is finished before b begins.
  EXPECT_EQ(roots, (std::vector<std::string>{dir.path(), dir / "a", dir / "b", dir / "b/x", dir / "b/y"}));
  EXPECT_EQ(visits[0].files, (std::vector<std::string>{"top.txt"}));
  EXPECT_EQ(visits[0].dirs, (std::vector<std::string>{"a", "b"}));
}

TEST(Walk, PassesOverUnreadableFoldersAndLinkedFolders) {
  // Permission bits do not stop root, so the locked folder would be visited and the expected roots
  // would not match.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  TempDir dir;
  testsupport::write_file(dir / "locked/secret.txt", "s");
  testsupport::write_file(dir / "real/in.txt", "i");
  fs::create_directory_symlink(dir / "real", dir / "link");
  fs::permissions(dir / "locked", fs::perms::none);
  const auto visits = sorted_walk(dir.path());
  std::vector<std::string> roots;
  for (const Visit& v : visits) roots.push_back(v.root);
  // The locked folder and the link are missing here but present in the top folder's dirs below:
  // being passed over means no visit, not no mention.
  EXPECT_EQ(roots, (std::vector<std::string>{dir.path(), dir / "real"}));
  EXPECT_EQ(visits[0].dirs, (std::vector<std::string>{"link", "locked", "real"}));
  EXPECT_TRUE(visits[0].files.empty());
}

// Run as an ordinary user by Walk.UnreadableFolderAsUser. A folder with read but no
// search right can be listed, but none of its entries' status can be read.
TEST(Walk, UnenterableFolderStillTellsItsFoldersFromItsFiles) {
  if (::geteuid() == 0) GTEST_SKIP() << "root enters every folder";
  TempDir dir;
  testsupport::write_file(dir / "shut/a.pdf", "a");
  testsupport::write_file(dir / "shut/sub/b.pdf", "b");
  // Without the search right a status call on an entry fails, so whether it is a folder has to
  // come from the listing itself.
  fs::permissions(dir / "shut", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto visits = sorted_walk(dir.path());
  // The top and shut make two visits; sub is listed but cannot be opened through shut. The
  // assertion also guards the indexing below.
  ASSERT_EQ(visits.size(), 2u);
  EXPECT_EQ(visits[1].root, dir / "shut");
  EXPECT_EQ(visits[1].dirs, (std::vector<std::string>{"sub"}));
  EXPECT_EQ(visits[1].files, (std::vector<std::string>{"a.pdf"}));
}

TEST(Walk, LinkedFolderIsListedButNotEntered) {
  TempDir dir;
  testsupport::write_file(dir / "real/in.txt", "i");
  fs::create_directory_symlink(dir / "real", dir / "link");
  const auto visits = sorted_walk(dir.path());
  ASSERT_EQ(visits.size(), 2u);
  EXPECT_EQ(visits[1].root, dir / "real");
  EXPECT_EQ(visits[0].dirs, (std::vector<std::string>{"link", "real"}));
}

}  // namespace
