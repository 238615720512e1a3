/*
 * Builds PDF inputs in memory, from sound files to ones broken in one chosen way. Sound bytes come
 * from the engine's builder and are then cut or inverted, while structural faults are written as
 * PDF text through raw_pdf, which computes correct offsets so that the intended fault stays the
 * only one. The one-page texts share a numbering: object 1 is the catalog, 2 the page-tree root, 3
 * the page and 4 its content. all_kinds gathers one sample of each kind under a name, with fixed
 * seeds.
 */
#include "tests/robust/damaged.hpp"

#include <random>

#include "pdf/document.hpp"
#include "pdf/testkit/builder.hpp"

namespace damaged {

// Needs at least one page, because the link targets the last page by zero-based index, pages - 1.
// The outline counts pages from one instead, so its last page is pages itself, and its web entry
// carries -1.
std::string good_pdf(int pages) {
  pdf::build::Layout layout = pdf::build::pages(pages);
  // Index 1 exists only from two pages on.
  if (pages > 1) layout.pages[1].rotation = 90;
  layout.links.push_back({0, {72, 72, 216, 108}, pdf::build::Link::Kind::Page, pages - 1, 10, 20, 0, ""});
  layout.links.push_back({0, {72, 120, 216, 150}, pdf::build::Link::Kind::Uri, 0, 0, 0, 0, "https://example.org/"});
  layout.notes.push_back({0, "note"});
  layout.outline = {{1, "Chapter", 1, ""}, {2, "Section", pages, ""}, {1, "Web", -1, "https://example.org/"}};
  return pdf::build::make(layout).save_to_memory();
}

// A keep beyond the end gives the whole text, which also covers a caller's unsigned subtraction
// that wraps round on a short input.
std::string truncated(const std::string& bytes, std::size_t keep) {
  return bytes.substr(0, keep < bytes.size() ? keep : bytes.size());
}

// The first 16 bytes are never touched, and an input no longer than that comes back unchanged,
// since the range 16 to size - 1 would be empty. Positions may repeat, and a second hit restores
// the byte, so count is an upper limit on the bytes that differ. The standard leaves the
// distribution's mapping open, so another standard library may pick other positions for the same
// seed.
std::string flipped(const std::string& bytes, std::uint32_t seed, int count) {
  std::string out = bytes;
  if (out.size() <= 16) return out;
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> at(16, out.size() - 1);
  for (int i = 0; i < count; ++i) out[at(random)] ^= static_cast<char>(0xff);
  return out;
}

// Takes the low byte of each draw directly, without a distribution, so a seed gives the same bytes
// with every standard library.
std::string random_bytes(std::uint32_t seed, std::size_t size) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(random() & 0xff);
  return out;
}

std::string raw_pdf(const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so it is the position of its number. The header is 15
    // bytes long, so object 1 starts at 15.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  // The count is one higher than the number of objects because entry 0, the head of the free list,
  // has a row too.
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    std::string number = std::to_string(offset);
    // Padding to ten digits keeps every row 20 bytes long, as the format demands: offset 15
    // becomes 0000000015. broken_xref relies on this width too.
    out += std::string(10 - number.size(), '0') + number + " 00000 n \n";
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

namespace {

const char* const kContent = "BT /F1 24 Tf 72 700 Td (Hello) Tj ET";

// The length is passed apart from the data so that a caller can state a false one. The newline
// before endstream is not part of the data.
std::string stream(const std::string& data, std::size_t length) {
  return "<< /Length " + std::to_string(length) + " >>\nstream\n" + data + "\nendstream";
}

std::string page(int parent, int contents) {
  return "<< /Type /Page /Parent " + std::to_string(parent) +
         " 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 "
         "/BaseFont /Helvetica >> >> >> /Contents " +
         std::to_string(contents) + " 0 R >>";
}

}  // namespace

std::string broken_xref() {
  std::string text = raw_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              page(2, 4), stream(kContent, std::char_traits<char>::length(kContent))});
  // Every in-use entry points 7 bytes past its object.
  const std::size_t table = text.find("xref\n");
  // Searching from the table on keeps object text out of reach, and the free row, which ends in f,
  // does not match.
  std::size_t at = text.find(" 00000 n", table);
  while (at != std::string::npos) {
    // The ten digits stand right before the match. Object 1's 0000000015 becomes 0000000022, the
    // newline after its "1 0 obj". The replacement has the same width, so nothing moves and
    // startxref still finds the table.
    const std::size_t start = at - 10;
    const std::string number = std::to_string(std::stoul(text.substr(start, 10)) + 7);
    text.replace(start, 10, std::string(10 - number.size(), '0') + number);
    at = text.find(" 00000 n", at + 8);
  }
  return text;
}

// The content is 36 bytes long but claims 100000. The offsets are measured from the text itself,
// so the cross-reference table stays right.
std::string wrong_stream_length() {
  return raw_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page(2, 4),
                  stream(kContent, 100000)});
}

// The root claims two pages, yet only object 3 is a real leaf: going down through object 5 leads
// back to object 5 without end.
std::string looping_page_tree() {
  // Object 2 is the root; object 5 is an inner node that lists itself among its kids.
  return raw_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>", page(2, 4),
                  stream(kContent, std::char_traits<char>::length(kContent)),
                  "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R] /Count 1 >>"});
}

// There are two ways to go round: along /Next from 6 to 7 and back to 6, or down from 7 through
// /First to 6 and on to 7 again.
std::string looping_outline() {
  // Items 6 and 7 are each other's /Next; 7's /First is 6, its own sibling.
  return raw_pdf({"<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  page(2, 4), stream(kContent, std::char_traits<char>::length(kContent)),
                  "<< /Type /Outlines /First 6 0 R /Last 7 0 R /Count 2 >>",
                  "<< /Title (One) /Parent 5 0 R /Next 7 0 R /Dest [3 0 R /Fit] >>",
                  "<< /Title (Two) /Parent 5 0 R /Prev 6 0 R /Next 6 0 R /First 6 0 R /Last 6 0 R /Count 1 "
                  "/Dest [3 0 R /Fit] >>"});
}

std::string active_content() {
  pdf::build::Layout layout = pdf::build::pages(3);
  const std::string js = "<< /S /JavaScript /JS (app.alert(1)) >>";
  // The leading number is the zero-based page that carries the annotation. The script sits at
  // several depths: directly in /A, under /AA, in a /Next array and behind a go-to inside that
  // array. Looking only at the first action of the link on page 0 would show just a URI.
  layout.raw_annotations = {
      {0, "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /A << /S /URI /URI (https://a.example/) /Next [" + js +
              " << /S /GoTo /D [{page 2} /Fit] /Next " + js + " >> ] >> /AA << /E " + js + " >> >>"},
      {1, "<< /Type /Annot /Subtype /Widget /FT /Btn /T (b) /Rect [0 60 10 70] /A << /S /SubmitForm >> /AA << /K " +
              js + " /U << /S /GoTo /D [{page 0} /XYZ 5 6 0] >> >> /P {page 0} >>"},
      {2, "<< /Type /Annot /Subtype /Text /Rect [0 100 10 110] /Contents (n) /Owner {catalog} /A " + js + " >>"},
  };
  return pdf::build::make(layout).save_to_memory();
}

// The single kid is a sound page, so only the claimed count is wrong.
std::string negative_page_count() {
  return raw_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count -1 >>", page(2, 4),
                  stream(kContent, std::char_traits<char>::length(kContent))});
}

namespace {

// `value` as `width` big-endian bytes, as a cross-reference stream holds its fields.
std::string big_endian(std::size_t value, int width) {
  // Filled from the last byte backwards: 300 in two bytes gives 0x2c, then 0x01 before it. Bits
  // that do not fit the width are dropped.
  std::string out(static_cast<std::size_t>(width), '\0');
  for (int i = width - 1; i >= 0; --i, value >>= 8) out[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xff);
  return out;
}

}  // namespace

std::string refused_object_stream() {
  // Objects 1, 3 and 4 stand in the file; object 2, the page-tree root, is the only
  // member of object stream 5, which claims Flate data that is not; object 6 is the
  // cross-reference stream.
  const std::vector<std::string> plain = {"<< /Type /Catalog /Pages 2 0 R >>", "", page(2, 4),
                                          stream(kContent, std::char_traits<char>::length(kContent))};
  const std::string noise = "not Flate data at all, not Flate data at all";
  std::string out = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
  // Indexed by object number, with slot 0 unused. Slot 2 stays zero because object 2 has no place
  // of its own in the file.
  std::vector<std::size_t> offsets(7, 0);
  for (std::size_t num = 1; num <= plain.size(); ++num) {
    if (plain[num - 1].empty()) continue;
    offsets[num] = out.size();
    out += std::to_string(num) + " 0 obj\n" + plain[num - 1] + "\nendobj\n";
  }
  offsets[5] = out.size();
  out += "5 0 obj\n<< /Type /ObjStm /N 1 /First 4 /Filter /FlateDecode /Length " + std::to_string(noise.size()) +
         " >>\nstream\n" + noise + "\nendstream\nendobj\n";
  // Recorded before the rows are built, because the cross-reference stream lists itself as object
  // 6 and startxref needs the same offset.
  offsets[6] = out.size();
  // Each row takes 1 + 4 + 2 = 7 bytes, matching /W, so seven rows make a /Length of 49. This
  // first one is the free entry for object 0.
  std::string rows = big_endian(0, 1) + big_endian(0, 4) + big_endian(65535, 2);
  for (std::size_t num = 1; num <= 6; ++num) {
    // Type 2 names the containing stream, 5, and the index in it, 0; type 1 gives a byte offset
    // and generation 0.
    rows += num == 2 ? big_endian(2, 1) + big_endian(5, 4) + big_endian(0, 2)
                     : big_endian(1, 1) + big_endian(offsets[num], 4) + big_endian(0, 2);
  }
  // This stream has no /Filter, so the table stays readable and the failure comes only when object
  // 5 is unpacked.
  out += "6 0 obj\n<< /Type /XRef /Size 7 /W [1 4 2] /Root 1 0 R /Length " + std::to_string(rows.size()) +
         " >>\nstream\n" + rows + "\nendstream\nendobj\nstartxref\n" + std::to_string(offsets[6]) + "\n%%EOF\n";
  return out;
}

std::vector<Named> all_kinds() {
  // One good file serves as the base of the cut and flipped samples, so they differ from the
  // "good" entry only by their damage.
  const std::string good = good_pdf(3);
  return {
      {"good", good},
      {"truncated-half", truncated(good, good.size() / 2)},
      {"truncated-tail", truncated(good, good.size() - 20)},
      {"flipped", flipped(good, 7, 12)},
      {"random", random_bytes(11, 2048)},
      {"broken-xref", broken_xref()},
      {"wrong-stream-length", wrong_stream_length()},
      {"looping-page-tree", looping_page_tree()},
      {"looping-outline", looping_outline()},
      {"active-content", active_content()},
      {"negative-page-count", negative_page_count()},
      {"refused-object-stream", refused_object_stream()},
  };
}

}  // namespace damaged
