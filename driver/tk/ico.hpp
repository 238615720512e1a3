#pragma once
// Reads the pictures out of a Windows icon (.ico) file, so that the window icon can
// be set from it where Tk takes no .ico of its own. Pure data: no Tcl, no display.
#include <string>
#include <vector>

namespace tk {

// One picture of an icon file: the PNG stream as stored when the entry holds one,
// otherwise its pixels decoded from the bitmap.
struct IconPicture {
  int width = 0;
  int height = 0;
  std::string png;                  // non-empty for a PNG entry
  std::vector<unsigned char> rgba;  // else width * height * 4 bytes, top row first
};

// The pictures of the icon file held in `bytes`, in file order. Throws Error
// (driver/tk/root.hpp) saying what is wrong when the data is not an icon file, is
// cut short, or holds a bitmap of a kind this reader does not decode (compressed
// bitmaps, 16 bits per pixel).
std::vector<IconPicture> read_ico(const std::string& bytes);

}  // namespace tk
