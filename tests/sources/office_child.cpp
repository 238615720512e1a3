// Converts each argument as the conversion walk does, in a process of its own, so
// that the tests can stop its office, signal it and watch how it ends.
#include "sources/m40office2pdf.hpp"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) m40office2pdf::convert_to_pdf(argv[i]);
  return 0;
}
