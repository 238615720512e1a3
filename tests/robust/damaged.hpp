#pragma once
// Damaged and hostile PDF inputs for the robustness tests and the fuzz seeds. Each
// returns the bytes of one file; none of them is a mock: the good ones come from the
// engine, the broken ones are real PDF text or real bytes of a good file spoiled.
#include <cstdint>
#include <string>
#include <vector>

namespace damaged {

// A good PDF of `pages` pages with a link, a note and a two-level outline.
std::string good_pdf(int pages);

// `bytes` cut to `keep` bytes.
std::string truncated(const std::string& bytes, std::size_t keep);

// `bytes` with `count` bytes, chosen by `seed`, inverted; the header stays intact so
// the file is still taken for a PDF.
std::string flipped(const std::string& bytes, std::uint32_t seed, int count);

// `size` pseudo-random bytes from `seed`.
std::string random_bytes(std::uint32_t seed, std::size_t size);

// A PDF written by hand: the numbered object bodies (object 1 first) with a correct
// cross-reference table and a trailer whose /Root is object 1.
std::string raw_pdf(const std::vector<std::string>& objects);

// One page whose cross-reference table points at the wrong offsets.
std::string broken_xref();

// One page whose content stream's /Length is far beyond the stream's end.
std::string wrong_stream_length();

// Two pages whose page tree holds a node that is its own kid.
std::string looping_page_tree();

// One page whose outline items point back at each other (/Next and /First loops).
std::string looping_outline();

// One page under a page-tree root whose /Count is negative.
std::string negative_page_count();

// One page whose page-tree root sits in an object stream whose data is no valid
// compressed stream, so the engine refuses to load it.
std::string refused_object_stream();

// Three pages whose annotations carry actions of every kind, in /Next chains and
// /AA entries, with go-tos to other pages and entries that point at the catalog.
std::string active_content();

// Every damaged kind above, named, for seed corpora.
struct Named {
  std::string name;
  std::string bytes;
};
std::vector<Named> all_kinds();

}  // namespace damaged
