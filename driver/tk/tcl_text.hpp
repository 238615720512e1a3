#pragma once
// Text between the program (standard UTF-8) and Tcl (its own UTF-8 form, which
// writes characters beyond the BMP and NUL differently). Internal to driver/tk:
// the only header of the project, beside the layer's .cpp files, that includes Tcl.
#include <tcl.h>

#include <string>
#include <string_view>

namespace tk::detail {

// A new Tcl object (reference count 0) holding `text`.
Tcl_Obj* new_text_obj(std::string_view text);

// The text of `obj` in standard UTF-8.
std::string text_of(Tcl_Obj* obj);

}  // namespace tk::detail
