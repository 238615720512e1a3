/*
 * Creates the MuPDF context on first request and hands the same one to later callers; its
 * callbacks discard printed messages, while the text of a caught error stays readable.
 */
#include "pdf/context.hpp"

#include <cstdlib>

namespace pdf::detail {

namespace {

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

}  // namespace pdf::detail
