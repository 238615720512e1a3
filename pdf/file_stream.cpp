#include "pdf/file_stream.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pdf::detail {

namespace {

// A read asks for what the reader wants, between these two: the parser asks for
// single bytes, and the objects it reads one after another seldom leave an 8 KB
// block; stream data comes in blocks of up to 64 KB.
constexpr std::size_t kSmallRead = 8 * 1024;
constexpr std::size_t kBlock = 64 * 1024;

struct FileState {
  int fd;
  std::int64_t start;  // file offset of block[0]; the block ends at the stream's pos
  unsigned char block[kBlock];
};

int next_block(fz_context* ctx, fz_stream* stm, std::size_t wanted) {
  auto* state = static_cast<FileState*>(stm->state);
  const std::size_t size = std::clamp(wanted, kSmallRead, kBlock);
  ssize_t got = 0;
  do {
    got = ::pread(state->fd, state->block, size, stm->pos);
  } while (got < 0 && errno == EINTR);
  if (got < 0) fz_throw(ctx, FZ_ERROR_GENERIC, "read error: %s", std::strerror(errno));
  state->start = stm->pos;
  stm->rp = state->block;
  stm->wp = state->block + got;
  stm->pos += got;
  if (got == 0) return EOF;
  return *stm->rp++;
}

void seek_block(fz_context* ctx, fz_stream* stm, std::int64_t offset, int whence) {
  auto* state = static_cast<FileState*>(stm->state);
  if (whence == SEEK_END) {
    struct stat st {};
    if (::fstat(state->fd, &st) != 0) fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek: %s", std::strerror(errno));
    offset += st.st_size;
  } else if (whence == SEEK_CUR) {
    offset += fz_tell(ctx, stm);
  }
  if (offset < 0) fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek: %s", std::strerror(EINVAL));
  if (stm->wp != nullptr && offset >= state->start && offset <= stm->pos) {
    stm->rp = state->block + (offset - state->start);
    return;
  }
  stm->pos = offset;
  stm->rp = stm->wp = state->block;
  state->start = offset;
}

void drop_state(fz_context* ctx, void* opaque) {
  auto* state = static_cast<FileState*>(opaque);
  ::close(state->fd);
  fz_free(ctx, state);
}

}  // namespace

fz_stream* open_file_stream(fz_context* ctx, int fd) {
  auto* state = static_cast<FileState*>(fz_malloc_no_throw(ctx, sizeof(FileState)));
  if (state == nullptr) {
    ::close(fd);
    fz_throw(ctx, FZ_ERROR_MEMORY, "cannot allocate a file stream");
  }
  state->fd = fd;
  state->start = 0;
  // Drops the state itself when it cannot make the stream.
  fz_stream* stm = fz_new_stream(ctx, state, next_block, drop_state);
  stm->seek = seek_block;
  return stm;
}

}  // namespace pdf::detail
