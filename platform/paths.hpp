#pragma once
// Paths held as UTF-8 text. The text rules take a PathStyle so that Windows paths
// (backslash, drive colon) can be handled and tested on any machine; the native
// style is the default everywhere the program touches the file system.
#include <string>
#include <vector>

namespace platform {

enum class PathStyle { Windows, Posix };

// The style of the machine the program runs on.
constexpr PathStyle native_style() {
#ifdef _WIN32
  return PathStyle::Windows;
#else
  return PathStyle::Posix;
#endif
}

// The component separator of `style`: '\\' for Windows, '/' for Posix.
char separator(PathStyle style = native_style());

// `parent` joined with `name` by the style's separator; no separator is added when
// `parent` already ends in one ('/' always counts, '\\' and a drive's ':' only in
// Windows style) or is empty.
std::string join(const std::string& parent, const std::string& name, PathStyle style = native_style());

// `path` with a leading `folder` + separator removed; `path` unchanged when it does
// not start that way.
std::string relative_to(const std::string& path, const std::string& folder, PathStyle style = native_style());

// `path`, a folder that a walk of `top` reached, relative to `top`: what follows
// `top` and the separators after it.
std::string relative_below(const std::string& path, const std::string& top, PathStyle style = native_style());

// `path` in normal form: every separator the style's own, empty and "." components
// dropped, ".." kept, a root and (Windows style) a drive kept; "." when nothing is left.
std::string normal_form(const std::string& path, PathStyle style = native_style());

// `path` split at every separator of `style`; empty components are kept.
std::vector<std::string> split(const std::string& path, PathStyle style = native_style());

// The folder part of `path` (text before the last separator, a root with its
// separator), or "" when none.
std::string parent_path(const std::string& path, PathStyle style = native_style());

// The last component of `path`.
std::string file_name(const std::string& path, PathStyle style = native_style());

// `path` made absolute against the current directory, with "." and ".." components
// and doubled separators removed (text only; symbolic links are not resolved).
std::string normalize_absolute(const std::string& path);

// "~" or a leading "~/" replaced by the user's home directory (HOME); other text unchanged.
std::string expand_user(const std::string& path);

// True when `text`, with ASCII letters lower-cased, ends with `lower_suffix`
// (given in lower case), e.g. the ".pdf" test that accepts any case.
bool ends_with_any_case(const std::string& text, const std::string& lower_suffix);

// The current working directory.
std::string current_directory();

}  // namespace platform
