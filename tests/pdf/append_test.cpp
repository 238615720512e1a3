#include <gtest/gtest.h>

#include "pdf/append.hpp"
#include "pdf/testkit/builder.hpp"
#include "tests/support/support.hpp"

namespace {

// Appending thousands of pages must keep their order and give a page tree that
// other readers accept, across the boundaries of the tree's inner nodes.
TEST(PageAppender, ManyPagesKeepTheirOrderAndMakeAValidTree) {
  testsupport::TempDir dir;
  pdf::Document out = pdf::Document::create();
  int expected = 0;
  for (int file = 0; file < 5; ++file) {
    pdf::Document source = pdf::build::make(pdf::build::pages(61, 200 + file, 300));
    pdf::PageAppender appender(out, source);
    for (int i = 0; i < source.page_count(); ++i) appender.append(i);
    appender.finish();
    expected += 61;
  }
  ASSERT_EQ(out.page_count(), expected);
  for (int i = 0; i < expected; i += 7) EXPECT_NEAR(out.page_rect(i).width(), 200 + i / 61, 1e-3) << i;
  out.save(dir / "many.pdf");
  std::string check;
  EXPECT_EQ(testsupport::run_command("qpdf --check '" + (dir / "many.pdf") + "' 2>&1", &check), 0) << check;
  pdf::Document again = pdf::Document::open(dir / "many.pdf");
  EXPECT_EQ(again.page_count(), expected);
  EXPECT_NEAR(again.page_rect(expected - 1).width(), 204, 1e-3);
}

// A target that already has pages of its own tree shape still takes pages at its end.
TEST(PageAppender, AppendsToADocumentOfAnyTreeShape) {
  pdf::Document out = pdf::build::make(pdf::build::pages(3, 100, 100));
  pdf::Document source = pdf::build::make(pdf::build::pages(2, 150, 100));
  pdf::PageAppender appender(out, source);
  appender.append(1);
  appender.append(0);
  appender.finish();
  ASSERT_EQ(out.page_count(), 5);
  EXPECT_NEAR(out.page_rect(2).width(), 100, 1e-3);
  EXPECT_NEAR(out.page_rect(4).width(), 150, 1e-3);
}

}  // namespace
