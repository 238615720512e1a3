#include "platform/ascii.hpp"

namespace platform {

std::string ascii_lower(std::string text) {
  for (char& c : text) c = ascii_lower(c);
  return text;
}

}  // namespace platform
