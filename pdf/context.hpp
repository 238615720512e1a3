#pragma once
// Internal to pdf/: the one process-wide MuPDF context and the bridge from MuPDF's
// setjmp-based errors to C++ exceptions. Only files of this folder include it.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <string>

#include "pdf/document.hpp"
#include "pdf/errors.hpp"

namespace pdf::detail {

// The shared context, made on first use, with MuPDF's warning and error printing
// switched off.
fz_context* context();

struct DocumentAccess {
  static pdf_document* raw(const Document& doc) { return doc.raw(); }
};

// The engine's document held by `doc`. Throws pdf::Error("document closed") when
// it is closed.
inline pdf_document* raw(const Document& doc) { return DocumentAccess::raw(doc); }

// The message of the error MuPDF caught last.
std::string caught_message(fz_context* ctx);

// The code of the error MuPDF caught last; Generic when it gave none.
ErrorCode caught_code(fz_context* ctx);

// Runs `body(ctx)` inside fz_try. `body` must only make C calls and must not create
// C++ objects with destructors or throw. A MuPDF error comes out as `E` carrying
// MuPDF's message and code (callers choose the kind, pdf::Error by default; a lack
// of memory is always a plain pdf::Error, since it says nothing of the data).
template <class E = Error, class Body>
void guard(Body&& body) {
  fz_context* ctx = context();
  bool failed = false;
  fz_try(ctx) { body(ctx); }
  fz_catch(ctx) { failed = true; }
  if (!failed) return;
  const ErrorCode code = caught_code(ctx);
  if (code == ErrorCode::Memory) throw Error(caught_message(ctx), code);
  throw E(caught_message(ctx), code);
}

}  // namespace pdf::detail
