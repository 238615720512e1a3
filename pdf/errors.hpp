#pragma once
// Errors of the PDF engine layer. Every MuPDF failure comes out as one of these,
// carrying MuPDF's own message.
#include <stdexcept>
#include <string>

namespace pdf {

// Any failure of the engine.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Opening a path where nothing exists: "no such file: '<path>'".
class NotFoundError : public Error {
 public:
  using Error::Error;
};

// Opening something that is no readable PDF: not a regular file, damaged data.
class FileDataError : public Error {
 public:
  using Error::Error;
};

// Opening a zero-length file: "cannot open empty document".
class EmptyFileError : public FileDataError {
 public:
  using FileDataError::FileDataError;
};

// The refusal to copy pages of a file that still needs its password.
inline constexpr char kPasswordProtected[] = "cannot copy pages of a password-protected document";

}  // namespace pdf
