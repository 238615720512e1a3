#pragma once
// Internal to pdf/: an engine stream over an open file that reads in large blocks
// and seeks inside the block it holds without a system call. The engine's own file
// stream reads 4 KB at a time and seeks the file before every object it loads, so a
// document read whole (a save, a merge) costs two system calls per object.
#include "pdf/context.hpp"

namespace pdf::detail {

// A stream over `fd`, which it owns from the call on: the descriptor is closed when
// the stream is dropped, and also when this raises. Read and seek failures raise
// with the texts of the engine's file stream. Raises.
fz_stream* open_file_stream(fz_context* ctx, int fd);

}  // namespace pdf::detail
