#include "driver/tk/tcl_text.hpp"

namespace tk::detail {

namespace {

// Tcl's built-in UTF-8 encoding, looked up once; it is never freed, like Tcl's own.
Tcl_Encoding utf8() {
  static const Tcl_Encoding encoding = Tcl_GetEncoding(nullptr, "utf-8");
  return encoding;
}

}  // namespace

Tcl_Obj* new_text_obj(std::string_view text) {
  Tcl_DString converted;
  Tcl_ExternalToUtfDString(utf8(), text.data(), static_cast<int>(text.size()), &converted);
  Tcl_Obj* obj = Tcl_NewStringObj(Tcl_DStringValue(&converted), Tcl_DStringLength(&converted));
  Tcl_DStringFree(&converted);
  return obj;
}

std::string text_of(Tcl_Obj* obj) {
  int length = 0;
  const char* internal = Tcl_GetStringFromObj(obj, &length);
  Tcl_DString converted;
  Tcl_UtfToExternalDString(utf8(), internal, length, &converted);
  std::string text(Tcl_DStringValue(&converted), Tcl_DStringLength(&converted));
  Tcl_DStringFree(&converted);
  return text;
}

}  // namespace tk::detail
