// Writes the fuzz seed corpus: one file per damaged kind, plus good files with
// outlines, links and notes. Usage: robust_seeds <folder>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/robust/damaged.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  std::vector<damaged::Named> seeds = damaged::all_kinds();
  seeds.push_back({"good-1", damaged::good_pdf(1)});
  for (const damaged::Named& seed : seeds) {
    std::ofstream out(std::filesystem::path(argv[1]) / (seed.name + ".pdf"), std::ios::binary | std::ios::trunc);
    out << seed.bytes;
    if (!out) return 1;
  }
  return 0;
}
