#pragma once
// Errors of the PDF engine layer. Every MuPDF failure comes out as one of these,
// carrying MuPDF's own message and its error code.
#include <stdexcept>
#include <string>

namespace pdf {

// MuPDF's error codes, in its numbering: out of memory is told apart from the
// engine refusing the data.
enum class ErrorCode { Memory = 1, Generic, Syntax, Minor, TryLater, Abort, Repaired };

// Any failure of the engine. Errors made by this layer itself are Generic.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, ErrorCode code = ErrorCode::Generic)
      : std::runtime_error(message), code_(code) {}

  ErrorCode code() const { return code_; }

 private:
  ErrorCode code_;
};

// Opening a path where nothing exists: "no such file: '<path>'".
class NotFoundError : public Error {
 public:
  using Error::Error;
};

// Opening something that is no readable PDF: not a regular file, damaged data. An
// engine out of memory is no FileDataError but an Error with ErrorCode::Memory.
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
