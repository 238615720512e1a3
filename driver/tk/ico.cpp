/*
 * Splits an icon file into its pictures, keeping PNG entries as stored and decoding bitmap entries
 * to RGBA pixels. read_ico() walks the directory, checks that each entry's range lies inside the
 * file and passes bitmap slices to decode_bitmap(). Numbers are read through Bytes, which throws
 * Error instead of reading past its slice and starts the message with the place concerned. One bad
 * entry fails the whole file, so a caller never gets a partial list.
 */
#include "driver/tk/ico.hpp"

#include <cstdint>
#include <string_view>

#include "driver/tk/root.hpp"

namespace tk {

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Little-endian reads with bounds checks; `what` names the place for the error.
class Bytes {
 public:
  Bytes(std::string_view data, std::string what) : data_(data), what_(std::move(what)) {}
  std::uint32_t u8(std::size_t at) const { return byte(at); }
  // The low byte comes first: the bytes 34 12 (hex) give 0x1234.
  std::uint32_t u16(std::size_t at) const { return byte(at) | byte(at + 1) << 8; }
  std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }
  std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
  std::string_view data() const { return data_; }
  [[noreturn]] void fail(const std::string& why) const { throw Error(what_ + " " + why); }

 private:
  std::uint32_t byte(std::size_t at) const {
    // Wider reads come down to this check, so a number cut off by the end of the data fails too.
    // The cast below stops bytes above 127 from being sign-extended: 0xFF must give 255.
    if (at >= data_.size()) fail("ends early");
    return static_cast<unsigned char>(data_[at]);
  }
  std::string_view data_;
  std::string what_;
};

// Pixels of a device-independent bitmap entry: the colour bitmap, bottom row
// first, then the one-bit transparency mask (1 = transparent).
IconPicture decode_bitmap(const Bytes& dib) {
  const std::uint32_t header_size = dib.u32(0);
  const std::int32_t width = dib.i32(4);
  // A 32 by 32 icon stores 64 here. A negative height, which marks a top-down bitmap, stays below
  // zero or becomes zero and is refused below.
  const std::int32_t height = dib.i32(8) / 2;  // colour bitmap and mask, one above the other
  const std::uint32_t bits = dib.u16(14);
  const std::uint32_t compression = dib.u32(16);
  // The limit of 1024 also bounds the pixel buffer, to 1024 * 1024 * 4 bytes or 4 MiB, whatever
  // the header claims.
  if (header_size < 40 || width <= 0 || height <= 0 || width > 1024 || height > 1024) {
    dib.fail("has an unusable bitmap header");
  }
  if (compression != 0) dib.fail("holds a compressed bitmap");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
    dib.fail("holds a bitmap of " + std::to_string(bits) + " bits per pixel");
  }
  std::uint32_t palette_size = bits <= 8 ? dib.u32(32) : 0;
  // A stored count of zero means a full palette, which is 256 colours at 8 bits per pixel.
  if (bits <= 8 && palette_size == 0) palette_size = 1u << bits;
  const std::size_t palette = header_size;
  const std::size_t pixels = palette + 4 * std::size_t{palette_size};
  // Rows are padded to whole 4-byte units: 17 pixels of 4 bits are 68 bits, which take 3 units or
  // 12 bytes. The mask row for the same width takes 4 bytes.
  const std::size_t stride = (std::size_t(width) * bits + 31) / 32 * 4;
  const std::size_t mask = pixels + stride * height;
  const std::size_t mask_stride = (std::size_t(width) + 31) / 32 * 4;
  const bool has_mask = dib.data().size() >= mask + mask_stride * height;
  // Only a 32-bit bitmap may lack the mask, as its alpha channel can take the mask's place.
  if (!has_mask && bits != 32) dib.fail("ends early");

  IconPicture picture;
  picture.width = width;
  picture.height = height;
  picture.rgba.resize(std::size_t(width) * height * 4);
  bool any_alpha = false;
  for (std::int32_t y = 0; y < height; ++y) {
    // The rows are flipped here: y = 0 is the top row of the result and the last one stored.
    const std::size_t row = pixels + stride * (height - 1 - y);
    for (std::int32_t x = 0; x < width; ++x) {
      unsigned char* out = &picture.rgba[(std::size_t(y) * width + x) * 4];
      if (bits >= 24) {
        const std::size_t at = row + std::size_t(x) * (bits / 8);
        // Colours are stored as blue, green, red, both in pixels and in the palette, so the outer
        // two change places.
        out[0] = dib.u8(at + 2);
        out[1] = dib.u8(at + 1);
        out[2] = dib.u8(at);
        out[3] = bits == 32 ? dib.u8(at + 3) : 255;
        any_alpha = any_alpha || (bits == 32 && out[3] != 0);
      } else {
        const std::size_t bit = std::size_t(x) * bits;
        // The leftmost pixel sits in the highest bits. With 4 bits per pixel, x = 2 starts at bit
        // 8 and takes the upper half of byte 1 (shift 4), and x = 3 takes the lower half (shift
        // 0).
        const std::uint32_t index = dib.u8(row + bit / 8) >> (8 - bits - bit % 8) & ((1u << bits) - 1);
        if (index >= palette_size) dib.fail("has a colour outside its palette");
        const std::size_t colour = palette + 4 * std::size_t{index};
        out[0] = dib.u8(colour + 2);
        out[1] = dib.u8(colour + 1);
        out[2] = dib.u8(colour);
        out[3] = 255;
      }
    }
  }
  // Without an alpha channel of its own (or with an empty one) the mask decides.
  if (bits != 32 || !any_alpha) {
    // Reached without a mask only by a 32-bit bitmap whose alpha bytes are all zero; nothing is
    // left then to say which pixels show.
    if (!has_mask) dib.fail("ends early");
    for (std::int32_t y = 0; y < height; ++y) {
      const std::size_t row = mask + mask_stride * (height - 1 - y);
      for (std::int32_t x = 0; x < width; ++x) {
        // For x = 10 this takes byte 1 of the row and shifts by 5, as the leftmost pixel is again
        // the highest bit.
        const bool transparent = dib.u8(row + x / 8) >> (7 - x % 8) & 1;
        picture.rgba[(std::size_t(y) * width + x) * 4 + 3] = transparent ? 0 : 255;
      }
    }
  }
  return picture;
}

}  // namespace

std::vector<IconPicture> read_ico(const std::string& bytes) {
  const Bytes file(bytes, "the file");
  // The length is tested first, so data too short for the header is reported as no icon file and
  // not as one that ends early.
  if (bytes.size() < 6 || file.u16(0) != 0 || file.u16(2) != 1 || file.u16(4) == 0) {
    throw Error("not an icon file");
  }
  const std::uint32_t count = file.u16(4);
  std::vector<IconPicture> pictures;
  for (std::uint32_t i = 0; i < count; ++i) {
    // The directory has a 6-byte header and 16 bytes per entry, so the third entry starts at byte
    // 38.
    const std::size_t entry = 6 + 16 * std::size_t{i};
    const std::uint32_t size = file.u32(entry + 8);
    const std::uint32_t offset = file.u32(entry + 12);
    const std::string what = "icon picture " + std::to_string(i + 1);
    // Comparing by subtraction avoids the sum offset + size, which could wrap around in 32 bits;
    // the first test keeps the difference from going below zero.
    if (offset > bytes.size() || size > bytes.size() - offset) throw Error(what + " ends early");
    const std::string_view data = std::string_view(bytes).substr(offset, size);
    // substr() stops at the end of the data, so an entry shorter than the signature just compares
    // unequal and is treated as a bitmap.
    if (data.substr(0, kPngSignature.size()) == kPngSignature) {
      IconPicture picture;
      // The size field is a single byte, so 256 is stored as 0. A bitmap entry takes its size from
      // its own header instead.
      picture.width = file.u8(entry) == 0 ? 256 : static_cast<int>(file.u8(entry));
      picture.height = file.u8(entry + 1) == 0 ? 256 : static_cast<int>(file.u8(entry + 1));
      picture.png = std::string(data);
      pictures.push_back(std::move(picture));
    } else {
      pictures.push_back(decode_bitmap(Bytes(data, what)));
    }
  }
  return pictures;
}

}  // namespace tk
