#include "pdf/context.hpp"

#include <cstdlib>

namespace pdf::detail {

namespace {

static_assert(static_cast<int>(ErrorCode::Memory) == FZ_ERROR_MEMORY &&
                  static_cast<int>(ErrorCode::Generic) == FZ_ERROR_GENERIC &&
                  static_cast<int>(ErrorCode::Syntax) == FZ_ERROR_SYNTAX &&
                  static_cast<int>(ErrorCode::Repaired) == FZ_ERROR_REPAIRED,
              "ErrorCode follows MuPDF's numbering");

void quiet(void*, const char*) {}

fz_context* make_context() {
  // The second null means no locking functions, so threads must not use this context at the same
  // time.
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (ctx == nullptr) std::abort();
  fz_set_warning_callback(ctx, quiet, nullptr);
  fz_set_error_callback(ctx, quiet, nullptr);
  fz_register_document_handlers(ctx);
  return ctx;
}

}  // namespace

fz_context* context() {
  static fz_context* const ctx = make_context();
  return ctx;
}

std::string caught_message(fz_context* ctx) {
  const char* message = fz_caught_message(ctx);
  return message != nullptr ? std::string(message) : std::string();
}

ErrorCode caught_code(fz_context* ctx) {
  // An error that MuPDF rethrows after its own clean-up can come without a code.
  const int code = fz_caught(ctx);
  if (code <= FZ_ERROR_NONE || code > FZ_ERROR_REPAIRED) return ErrorCode::Generic;
  return static_cast<ErrorCode>(code);
}

}  // namespace pdf::detail
