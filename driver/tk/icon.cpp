/*
 * Sets the window icon from an .ico file. On Windows Tk reads the file itself; elsewhere
 * read_ico() splits it, each picture becomes a Tk photo image, and the image names go to one "wm
 * iconphoto" call. A failure at any step throws, so the icon is set only after every picture has
 * been converted.
 */
#include "driver/tk/icon.hpp"

#include <tcl.h>
#include <tk.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "driver/tk/ico.hpp"
#include "driver/tk/tcl_text.hpp"

namespace tk {

#ifdef _WIN32

void set_window_icon(Root& root, const std::string& ico_path) { root.call({"wm", "iconbitmap", ".", ico_path}); }

#else

namespace {

std::string read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("couldn't open \"" + path + "\": " + std::strerror(errno));
  // Stream buffer iterators take the bytes unformatted; formatted reading would skip those that
  // look like white space.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Error("couldn't read \"" + path + "\": " + std::strerror(errno));
  return bytes;
}

// A new photo image holding the PNG stream `png`; returns its name.
std::string photo_from_png(Root& root, const std::string& png) {
  Tcl_Interp* interp = root.interp();
  // The command is built from Tcl objects because PNG data holds zero bytes and is not text; a
  // byte array carries it with its length.
  Tcl_Obj* words[] = {
      Tcl_NewStringObj("image", -1),
      Tcl_NewStringObj("create", -1),
      Tcl_NewStringObj("photo", -1),
      Tcl_NewStringObj("-format", -1),
      Tcl_NewStringObj("png", -1),
      Tcl_NewStringObj("-data", -1),
      Tcl_NewByteArrayObj(reinterpret_cast<const unsigned char*>(png.data()), static_cast<int>(png.size())),
  };
  // Tcl needs a reference held on each word during the evaluation. They are released before the
  // status is looked at, so an error leaks none.
  for (Tcl_Obj* word : words) Tcl_IncrRefCount(word);
  const int status = Tcl_EvalObjv(interp, std::size(words), words, TCL_EVAL_GLOBAL);
  for (Tcl_Obj* word : words) Tcl_DecrRefCount(word);
  // The interpreter's result is the image name on success and the error message on failure, so one
  // read serves both.
  const std::string result = detail::text_of(Tcl_GetObjResult(interp));
  if (status != TCL_OK) throw Error(result);
  return result;
}

// A new photo image holding `picture`'s decoded pixels; returns its name.
std::string photo_from_pixels(Root& root, const IconPicture& picture) {
  const std::string name = root.call(
      {"image", "create", "photo", "-width", std::to_string(picture.width), "-height", std::to_string(picture.height)});
  Tk_PhotoHandle photo = Tk_FindPhoto(root.interp(), name.c_str());
  Tk_PhotoImageBlock block{};
  // The cast only satisfies Tk's field type; Tk copies the pixels, so the picture need not outlive
  // the call.
  block.pixelPtr = const_cast<unsigned char*>(picture.rgba.data());
  block.width = picture.width;
  block.height = picture.height;
  // The pitch is the number of bytes from one row to the next, 128 for a width of 32. The offsets
  // below follow the red, green, blue, alpha order that read_ico() writes.
  block.pitch = picture.width * 4;
  block.pixelSize = 4;
  block.offset[0] = 0;
  block.offset[1] = 1;
  block.offset[2] = 2;
  block.offset[3] = 3;
  if (photo == nullptr || Tk_PhotoPutBlock(root.interp(), photo, &block, 0, 0, picture.width, picture.height,
                                           TK_PHOTO_COMPOSITE_SET) != TCL_OK) {
    throw Error(detail::text_of(Tcl_GetObjResult(root.interp())));
  }
  return name;
}

}  // namespace

void set_window_icon(Root& root, const std::string& ico_path) {
  // Read outside the try block, so a file that cannot be opened keeps its own message and is not
  // called an unusable icon.
  const std::string bytes = read_whole_file(ico_path);
  std::vector<std::string> command{"wm", "iconphoto", "."};
  try {
    std::vector<IconPicture> pictures = read_ico(bytes);
    // The largest picture goes first, so widths 16, 48, 32 become 48, 32, 16; pictures of equal
    // width keep their file order.
    std::stable_sort(pictures.begin(), pictures.end(), [](const auto& a, const auto& b) { return a.width > b.width; });
    for (const IconPicture& picture : pictures) {
      command.push_back(picture.png.empty() ? photo_from_pixels(root, picture) : photo_from_png(root, picture.png));
    }
  } catch (const Error& e) {
    throw Error("\"" + ico_path + "\" is not a usable icon file: " + e.what());
  }
  root.call(command);
}

#endif

}  // namespace tk
