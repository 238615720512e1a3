// The bridge from MuPDF's errors to exceptions, seen from inside the layer: the
// engine's code travels with its message, and a lack of memory is never taken for
// damaged data.
#include <gtest/gtest.h>

#include "pdf/context.hpp"

namespace {

struct Thrown {
  bool data_error = false;
  pdf::ErrorCode code{};
  std::string message;
};

Thrown raise_under_guard(int mupdf_code, const char* text) {
  Thrown thrown;
  try {
    pdf::detail::guard<pdf::FileDataError>([&](fz_context* ctx) { fz_throw(ctx, mupdf_code, "%s", text); });
    ADD_FAILURE() << "nothing thrown";
  } catch (const pdf::Error& e) {
    thrown.data_error = dynamic_cast<const pdf::FileDataError*>(&e) != nullptr;
    thrown.code = e.code();
    thrown.message = e.what();
  }
  return thrown;
}

TEST(Guard, KeepsTheEngineCodeAndTellsMemoryFromData) {
  const Thrown memory = raise_under_guard(FZ_ERROR_MEMORY, "malloc failed");
  EXPECT_FALSE(memory.data_error);
  EXPECT_EQ(memory.code, pdf::ErrorCode::Memory);
  EXPECT_EQ(memory.message, "malloc failed");

  const Thrown syntax = raise_under_guard(FZ_ERROR_SYNTAX, "syntax error in array");
  EXPECT_TRUE(syntax.data_error);
  EXPECT_EQ(syntax.code, pdf::ErrorCode::Syntax);
  EXPECT_EQ(syntax.message, "syntax error in array");

  const Thrown generic = raise_under_guard(FZ_ERROR_GENERIC, "no objects found");
  EXPECT_TRUE(generic.data_error);
  EXPECT_EQ(generic.code, pdf::ErrorCode::Generic);
}

}  // namespace
