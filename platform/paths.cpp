/*
 * Works on paths mostly as plain text; the current directory and HOME are the only outside state
 * it reads. Searches mostly go through is_separator, which accepts both slashes in Windows style,
 * while new text is written with the single character from separator. split and relative_to match
 * that one character only, so a Windows path holding '/' has to pass normal_form first. Comparing
 * single bytes is enough in UTF-8, where no byte of a multi-byte character equals an ASCII
 * separator.
 */
#include "platform/paths.hpp"

#include <cstdlib>
#include <filesystem>

#include "platform/ascii.hpp"

namespace platform {

namespace {

bool is_separator(char c, PathStyle style) { return c == '/' || (style == PathStyle::Windows && c == '\\'); }

}  // namespace

char separator(PathStyle style) { return style == PathStyle::Windows ? '\\' : '/'; }

std::string join(const std::string& parent, const std::string& name, PathStyle style) {
  if (parent.empty()) return name;
  const char last = parent.back();
  // A drive's colon takes no separator: "C:" joined with "a" stays "C:a", relative to that drive's
  // current folder, where "C:\a" would start at its root.
  if (is_separator(last, style) || (style == PathStyle::Windows && last == ':')) {
    return parent + name;
  }
  return parent + separator(style) + name;
}

std::string relative_to(const std::string& path, const std::string& folder, PathStyle style) {
  // The separator belongs to the prefix, so "a/bc" is not taken as lying in "a/b".
  const std::string prefix = folder + separator(style);
  if (path.size() >= prefix.size() && path.compare(0, prefix.size(), prefix) == 0) {
    return path.substr(prefix.size());
  }
  return path;
}

std::string relative_below(const std::string& path, const std::string& top, PathStyle style) {
  // The caller guarantees that path starts with top: nothing compares them, and substr throws when
  // path is the shorter one.
  std::size_t at = top.size();
  while (at < path.size() && is_separator(path[at], style)) ++at;
  return path.substr(at);
}

std::string normal_form(const std::string& path, PathStyle style) {
  const char sep = separator(style);
  std::string prefix;
  std::size_t at = 0;
  if (style == PathStyle::Windows && path.size() >= 2 && path[1] == ':') {
    prefix = path.substr(0, 2);
    at = 2;
  }
  if (at < path.size() && is_separator(path[at], style)) prefix += sep;
  std::vector<std::string> parts;
  std::string current;
  // The extra pass at i == path.size() flushes the last component: "C:/a//./b" in Windows style
  // leaves "a" and "b", giving "C:\a\b".
  for (std::size_t i = at; i <= path.size(); ++i) {
    if (i == path.size() || is_separator(path[i], style)) {
      if (!current.empty() && current != ".") parts.push_back(current);
      current.clear();
    } else {
      current += path[i];
    }
  }
  std::string result = prefix;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += sep;
    result += parts[i];
  }
  return result.empty() ? "." : result;
}

std::vector<std::string> split(const std::string& path, PathStyle style) {
  std::vector<std::string> parts;
  std::string current;
  const char sep = separator(style);
  for (char c : path) {
    if (c == sep) {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  // Text after the last separator counts even when empty, so "a/" gives "a" and "".
  parts.push_back(current);
  return parts;
}

std::string parent_path(const std::string& path, PathStyle style) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (is_separator(path[i - 1], style)) {
      // A root keeps its separator: without it, "D:" names the drive's current folder.
      const bool drive_root = style == PathStyle::Windows && i == 3 && path[1] == ':';
      if (i == 1 || drive_root) return path.substr(0, i);
      return path.substr(0, i - 1);
    }
  }
  return "";
}

std::string file_name(const std::string& path, PathStyle style) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (is_separator(path[i - 1], style)) return path.substr(i);
  }
  return path;
}

std::string normalize_absolute(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path p(path);
  if (!p.is_absolute()) p = fs::current_path() / p;
  // lexically_normal leaves the trailing slash of "/a/b/"; it is trimmed below, while the root "/"
  // stays whole.
  std::string text = p.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string expand_user(const std::string& path) {
  if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/')) return path;
  const char* home = std::getenv("HOME");
  if (home == nullptr) return path;
  return std::string(home) + path.substr(1);
}

bool ends_with_any_case(const std::string& text, const std::string& lower_suffix) {
  // Also keeps the unsigned subtraction below from wrapping.
  if (text.size() < lower_suffix.size()) return false;
  const std::size_t start = text.size() - lower_suffix.size();
  for (std::size_t i = 0; i < lower_suffix.size(); ++i) {
    if (ascii_lower(text[start + i]) != lower_suffix[i]) return false;
  }
  return true;
}

std::string current_directory() { return std::filesystem::current_path().string(); }

}  // namespace platform
