#include <gtest/gtest.h>

#include <filesystem>

#include "driver/Tolvaro.hpp"
#include "tests/outline/outline_support.hpp"
#include "tests/support/run_support.hpp"
#include "tests/support/support.hpp"

namespace {

using testsupport::TempDir;
namespace fs = std::filesystem;

pdf::build::Layout pages(int count, double width, double height, int rotation) {
  return pdf::build::pages(count, width, height, rotation);
}

// Folders and files named with the tags that the name rewriting turns into sort keys,
// a source with an outline of its own, landscape, quarter- and half-turned pages.
void write_tree(const std::string& root) {
  pdf::build::Layout layout = pages(3, 595, 842, 0);
  layout.outline = {
      {1, "第1章", 1, ""}, {2, "1.1", 2, ""}, {1, "第2章", 3, ""}, {1, "web", -1, "https://example.com/"}};
  testsupport::write_pdf(root + "/01-契約/【本文】仕様書.pdf", layout);
  testsupport::write_pdf(root + "/01-契約/【鑑】契約書.pdf", pages(1, 595, 842, 0));
  testsupport::write_pdf(root + "/01-契約/【添付10】明細.pdf", pages(2, 842, 595, 0));
  testsupport::write_pdf(root + "/02-検査/写真.pdf", pages(1, 595.276, 841.89, 180));
  testsupport::write_pdf(root + "/02-検査/報告書.pdf", pages(2, 595, 842, 90));
  fs::create_directories(root + "/03-空");
}

// One expected bookmark, compared with the qpdf item at the same index. An empty xyz means that
// the item must have no destination at all.
struct Expected {
  int level;
  std::string title;
  int page;
  bool open;
  std::vector<std::string> xyz;  // left, top, zoom; empty for no target
  std::string color;             // the /C entry as the file holds it
};

TEST(RunOutline, BookmarkedOutputReadsBackAsBuilt) {
  TempDir dir;
  write_tree(dir / "in");
  fs::create_directories(dir / "out");
  const std::string output = dir / "out/検査用栞付結合データ.pdf";
  const std::string before = testsupport::tree_fingerprint(dir / "in");

  const auto [status, out, err] =
      testsupport::run_captured(testsupport::scripted_dialogs({dir / "in", output, true, false, 1.0, 1.0}));
  ASSERT_EQ(status, 0) << err;

  // From the first bookmark step on, every line of the run is the outline's.
  const std::vector<std::string> order = {
      "しおりを追加しています。",
      "結合前PDFでしおりを持つものpage,tiltle,TOCを辞書で取得しています。",
      "結合後のしおりに結合前のしおりを追加したいます。",
      "しおり名の最終調整をしています。",
      "各しおり名に含まれるページ数を追記しています。",
      "一時ファイルを保存しています。",
      "一時ファイルを開いています。",
      "しおりにスタイルを追加し、クリックしたときの位置とサイズの最適化しています。",
      "\u3000しおり名とページ番号をキーとしたスタイル情報を辞書形式で作成しています。",
      "\u3000ページ番号をキーとしてズームする座標X,yとズーム倍率) のタプルを値とする辞書として取得しています。",
      "\u3000ページ番号をキーとして(幅, 高さ, 回転角度) のタプルを値とする辞書として取得しています。",
      "\u3000変換後のしおりデータをJSON風の文字列として作成しています。",
      "最終ファイルを保存しています。",
  };
  const auto first = std::find(out.begin(), out.end(), order.front());
  ASSERT_NE(first, out.end());
  EXPECT_EQ(std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                                        order.size(), static_cast<std::size_t>(out.end() - first)))),
            order);

  std::string report;
  EXPECT_TRUE(outlinetest::qpdf_check(output, &report)) << report;
  const std::string bytes = testsupport::read_file(output);
  EXPECT_LE(outlinetest::xref_entries(bytes), 1.1 * outlinetest::live_objects(bytes));
  auto objects = outlinetest::pdf_objects(bytes);

  const std::vector<std::string> a4{"0", "842", "0.706978"};
  const std::vector<std::string> wide{"0", "595", "1.00046"};
  const std::string black = "/C[0 0 0]", blue = "/C[0 0 .7]", red = "/C[.7 0 0]";
  const std::vector<Expected> expected = {
      {1, "契約_6", 1, false, a4, black},
      {2, "仕様書.pdf_3", 1, false, a4, blue},
      {3, "第1章_2", 1, false, a4, black},
      {4, "1.1_1", 2, true, a4, black},
      {3, "第2章_-4", 3, true, a4, black},
      {3, "web_5", 0, true, {}, black},
      {2, "打_契約書.pdf_1", 4, true, a4, red},
      {2, "明細.pdf_2", 5, true, wide, blue},
      {1, "検査_3", 7, false, {"595.276", "-1.13687e-13", "0.707071"}, black},
      {2, "写真.pdf_1", 7, true, {"595.276", "-1.13687e-13", "0.707071"}, blue},
      {2, "報告書.pdf_2", 8, true, {"0", "247", "1.00046"}, blue},
  };
  const std::vector<outlinetest::QpdfItem> items = outlinetest::qpdf_outline(output);
  ASSERT_EQ(items.size(), expected.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Expected& e = expected[i];
    const outlinetest::QpdfItem& item = items[i];
    EXPECT_EQ(item.level, e.level) << e.title;
    EXPECT_EQ(item.title, e.title);
    EXPECT_EQ(item.page, e.page) << e.title;
    EXPECT_EQ(item.open, e.open) << e.title;
    if (e.xyz.empty()) {
      EXPECT_TRUE(item.dest.empty()) << e.title;
    } else {
      ASSERT_EQ(item.dest.size(), 5u) << e.title;
      EXPECT_EQ(std::vector<std::string>(item.dest.begin() + 1, item.dest.end()),
                (std::vector<std::string>{"/XYZ", e.xyz[0], e.xyz[1], e.xyz[2]}))
          << e.title;
    }
    const std::string& text = objects[item.object];
    EXPECT_NE(text.find(e.color + (text.find("/F ") == std::string::npos ? ">>" : "")), std::string::npos)
        << e.title << ": " << text;
    EXPECT_EQ(text.find("/F "), std::string::npos) << e.title;
  }
  // The half-turned page's tiny top stands in the file as a plain decimal fraction.
  EXPECT_NE(objects[items[9].object].find("/XYZ 595.276 -.000000000000113687 .707071]"), std::string::npos);
  EXPECT_EQ(testsupport::tree_fingerprint(dir / "in"), before);
}

TEST(RunOutline, WithoutPageCountsAndWithOtherRatios) {
  TempDir dir;
  write_tree(dir / "in");
  const std::string output = dir / "merged.pdf";
  const auto [status, out, err] =
      testsupport::run_captured(testsupport::scripted_dialogs({dir / "in", output, false, false, 2.0, 0.5}));
  ASSERT_EQ(status, 0) << err;
  EXPECT_EQ(std::find(out.begin(), out.end(), "各しおり名に含まれるページ数を追記しています。"), out.end());

  std::vector<std::string> titles;
  const std::vector<outlinetest::QpdfItem> items = outlinetest::qpdf_outline(output);
  for (const auto& item : items) titles.push_back(item.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"契約", "仕様書.pdf", "第1章", "1.1", "第2章", "web", "打_契約書.pdf",
                                              "明細.pdf", "検査", "写真.pdf", "報告書.pdf"}));
  ASSERT_EQ(items[0].dest.size(), 5u);
  EXPECT_EQ(items[0].dest[4], "0.353489");  // the height term, halved
  EXPECT_EQ(items[7].dest[4], "0.500232");
}

}  // namespace
