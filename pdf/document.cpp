#include "pdf/document.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "pdf/context.hpp"
#include "pdf/file_stream.hpp"
#include "pdf/page_walk.hpp"
#include "platform/atomic_file.hpp"

namespace pdf {

using detail::context;
using detail::guard;

namespace {

// `doc`, or an error when its page tree claims more pages than the file has
// objects: every page is an object of its own, and the engine sizes its page maps
// by the claim, so a damaged count would cost gigabytes. Drops `doc` on failure.
pdf_document* checked(pdf_document* doc) {
  // Written inside fz_try and read after it, so kept in memory across its longjmp.
  volatile bool impossible = false;
  volatile int count = 0;
  fz_context* ctx = context();
  fz_var(impossible);
  fz_var(count);
  fz_try(ctx) {
    count = pdf_count_pages(ctx, doc);
    impossible = count > pdf_xref_len(ctx, doc);
  }
  fz_catch(ctx) { impossible = false; }
  if (!impossible) return doc;
  pdf_drop_document(ctx, doc);
  throw FileDataError("page tree claims " + std::to_string(count) + " pages, more than the file holds");
}

// When the engine cannot open the file, guard throws here and checked() never sees a null handle.
pdf_document* open_checked_path(const char* path) {
  pdf_document* doc = nullptr;
  guard<FileDataError>([&](fz_context* ctx) { doc = pdf_open_document(ctx, path); });
  return checked(doc);
}

// Parses the document on the stream that `open_stream(ctx)` opens (it raises on
// failure); the document keeps the stream.
template <class OpenStream>
pdf_document* open_checked_stream(OpenStream&& open_stream) {
  pdf_document* doc = nullptr;
  guard<FileDataError>([&](fz_context* ctx) {
    fz_stream* stream = nullptr;
    fz_var(stream);
    fz_try(ctx) {
      stream = open_stream(ctx);
      doc = pdf_open_document_with_stream(ctx, stream);
    }
    fz_always(ctx) { fz_drop_stream(ctx, stream); }
    fz_catch(ctx) { fz_rethrow(ctx); }
  });
  return checked(doc);
}

// Parses the file held in `buffer`; takes over the caller's reference to it.
pdf_document* open_checked_buffer(fz_buffer* buffer) {
  return open_checked_stream([buffer](fz_context* ctx) {
    fz_stream* stream = nullptr;
    fz_var(stream);
    fz_try(ctx) { stream = fz_open_buffer(ctx, buffer); }
    fz_always(ctx) { fz_drop_buffer(ctx, buffer); }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return stream;
  });
}

// Files up to this size are read whole, with one read, and parsed from memory: for
// a small file the engine's many small reads and seeks cost more than its bytes.
// Larger files are read in blocks as the engine needs them, so that a stage reads
// only what it uses.
constexpr off_t kReadWholeLimit = off_t{1} << 20;

// The `size` bytes of the open file `fd` in an engine buffer, or nullptr when they
// cannot all be read so (the file shrank, or a read failed).
fz_buffer* read_whole(int fd, std::size_t size) {
  fz_context* ctx = context();
  auto* data = static_cast<unsigned char*>(fz_malloc_no_throw(ctx, size));
  if (data == nullptr) return nullptr;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, data + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  fz_buffer* buffer = nullptr;
  if (done == size) {
    try {
      guard([&](fz_context* c) { buffer = fz_new_buffer_from_data(c, data, size); });
    } catch (const Error&) {
      buffer = nullptr;
    }
  }
  if (buffer == nullptr) fz_free(ctx, data);
  return buffer;
}

// Closes a file descriptor when it goes out of scope.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

// Document::open by the path alone, for every case that the read into memory does
// not cover; its tests and texts are the ones the read into memory repeats.
pdf_document* open_by_path(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) throw NotFoundError("no such file: '" + path + "'");
    // The status is there but cannot be read (a folder that may be listed but not
    // entered): the engine's own open then fails with the reason, which names it.
    return open_checked_path(path.c_str());
  }
  if (!S_ISREG(st.st_mode)) throw FileDataError("'" + path + "' is no file");
  if (st.st_size == 0) throw EmptyFileError("cannot open empty document");
  return open_checked_path(path.c_str());
}

// The bounds of `page` with its rotation applied, as the engine computes them for a
// loaded page; the page object alone is enough (loading the page would parse its
// annotations and links as well). Raises.
fz_rect displayed_rect(fz_context* ctx, pdf_obj* page) {
  fz_rect mediabox{};
  fz_matrix ctm{};
  pdf_page_obj_transform(ctx, page, &mediabox, &ctm);
  return fz_transform_rect(mediabox, ctm);
}

// 0, 90, 180 or 270. A /Rotate that is no multiple of 90 goes to the nearest one,
// halfway values upwards (45 to 90, 315 and -45 to 0): the engine snaps it so when
// it turns the displayed rectangle, and the rotation must describe that rectangle.
int normal_rotation(int rotation) {
  rotation %= 360;
  if (rotation < 0) rotation += 360;
  return (rotation + 45) / 90 % 4 * 90;
}

// Writes `doc` with the default options to `out`, closes `out` and drops it, also
// when writing fails. Raises.
void write_and_drop(fz_context* ctx, pdf_document* doc, fz_output* out) {
  fz_try(ctx) {
    pdf_write_document(ctx, doc, out, &pdf_default_write_options);
    fz_close_output(ctx, out);
  }
  fz_always(ctx) { fz_drop_output(ctx, out); }
  fz_catch(ctx) { fz_rethrow(ctx); }
}

// The engine's output onto a file being saved. The writer asks where it stands to
// record object offsets, so the bytes passed on are counted.
struct FileSink {
  platform::AtomicFile* file;
  int64_t written;
};

constexpr int kFileBuffer = 64 * 1024;

void write_to_file(fz_context* ctx, void* state, const void* data, size_t n) {
  auto* sink = static_cast<FileSink*>(state);
  const int error = sink->file->write(data, n);
  if (error != 0) {
    fz_throw(ctx, FZ_ERROR_GENERIC, "cannot write '%s': %s", sink->file->target().c_str(), strerror(error));
  }
  sink->written += static_cast<int64_t>(n);
}

int64_t written_to_file(fz_context*, void* state) { return static_cast<FileSink*>(state)->written; }

}  // namespace

Document Document::create() {
  pdf_document* doc = nullptr;
  guard([&](fz_context* ctx) { doc = pdf_create_document(ctx); });
  return Document(doc);
}

Document Document::open(const std::string& path) {
  // Not blocking: a named pipe must be refused as no file, not waited on.
  FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  struct stat st {};
  if (file.fd < 0 || ::fstat(file.fd, &st) != 0) return Document(open_by_path(path));
  if (!S_ISREG(st.st_mode)) throw FileDataError("'" + path + "' is no file");
  if (st.st_size == 0) throw EmptyFileError("cannot open empty document");
  if (st.st_size > kReadWholeLimit) {
    const int fd = file.release();
    return Document(open_checked_stream([fd](fz_context* ctx) { return detail::open_file_stream(ctx, fd); }));
  }
  fz_buffer* buffer = read_whole(file.fd, static_cast<std::size_t>(st.st_size));
  if (buffer == nullptr) return Document(open_by_path(path));
  return Document(open_checked_buffer(buffer));
}

Document Document::open_memory(const std::string& bytes) {
  if (bytes.empty()) throw EmptyFileError("cannot open empty document");
  fz_buffer* buffer = nullptr;
  const char* data = bytes.data();
  const size_t size = bytes.size();
  guard<FileDataError>([&](fz_context* ctx) {
    buffer = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(data), size);
  });
  return Document(open_checked_buffer(buffer));
}

Document::Document(Document&& other) noexcept : doc_(other.doc_) { other.doc_ = nullptr; }

Document& Document::operator=(Document&& other) noexcept {
  // Without this test, assigning a document to itself would close the handle it is about to keep.
  if (this != &other) {
    close();
    doc_ = other.doc_;
    other.doc_ = nullptr;
  }
  return *this;
}

Document::~Document() { close(); }

// Clearing the pointer makes a second call harmless, so the destructor may follow an explicit
// close.
void Document::close() {
  if (doc_ != nullptr) {
    pdf_drop_document(context(), doc_);
    doc_ = nullptr;
  }
}

pdf_document* Document::raw() const {
  if (doc_ == nullptr) throw Error("document closed");
  return doc_;
}

bool Document::needs_password() const {
  pdf_document* doc = raw();
  int needs = 0;
  guard([&](fz_context* ctx) { needs = pdf_needs_password(ctx, doc); });
  return needs != 0;
}

bool Document::was_repaired() const {
  pdf_document* doc = raw();
  int repaired = 0;
  guard([&](fz_context* ctx) { repaired = pdf_was_repaired(ctx, doc); });
  return repaired != 0;
}

int Document::page_count() const {
  pdf_document* doc = raw();
  int count = 0;
  guard([&](fz_context* ctx) { count = pdf_count_pages(ctx, doc); });
  // A damaged page tree can claim a negative count.
  return count < 0 ? 0 : count;
}

Rect Document::page_rect(int index) const {
  pdf_document* doc = raw();
  fz_rect bounds{};
  guard([&](fz_context* ctx) { bounds = displayed_rect(ctx, pdf_lookup_page_obj(ctx, doc, index)); });
  return Rect{bounds.x0, bounds.y0, bounds.x1, bounds.y1};
}

int Document::page_rotation(int index) const {
  pdf_document* doc = raw();
  int rotation = 0;
  guard([&](fz_context* ctx) {
    pdf_obj* page = pdf_lookup_page_obj(ctx, doc, index);
    // /Rotate may stand on a parent node of the page tree, so a plain lookup on the page could
    // miss it; when it is absent everywhere the result is 0.
    rotation = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Rotate)));
  });
  return normal_rotation(rotation);
}

std::vector<PageShape> Document::page_shapes() const {
  const int count = page_count();
  std::vector<PageShape> shapes(static_cast<std::size_t>(count));
  PageShape* shape_at = shapes.data();
  detail::for_each_page(*this, count, [&](fz_context* c, int i, pdf_obj* page) {
    const fz_rect bounds = displayed_rect(c, page);
    shape_at[i].rect = Rect{bounds.x0, bounds.y0, bounds.x1, bounds.y1};
    shape_at[i].rotation = pdf_to_int(c, pdf_dict_get_inheritable(c, page, PDF_NAME(Rotate)));
  });
  for (PageShape& shape : shapes) shape.rotation = normal_rotation(shape.rotation);
  return shapes;
}

void Document::save(const std::string& path) {
  pdf_document* doc = savable();
  platform::AtomicFile file(path);
  FileSink sink{&file, 0};
  guard([&](fz_context* ctx) {
    fz_output* out = fz_new_output(ctx, kFileBuffer, &sink, write_to_file, nullptr, nullptr);
    out->tell = written_to_file;
    write_and_drop(ctx, doc, out);
  });
  file.commit();
}

std::string Document::save_to_memory() {
  pdf_document* doc = savable();
  fz_buffer* buffer = nullptr;
  unsigned char* data = nullptr;
  size_t size = 0;
  guard([&](fz_context* ctx) {
    buffer = fz_new_buffer(ctx, 8192);
    fz_try(ctx) {
      write_and_drop(ctx, doc, fz_new_output_with_buffer(ctx, buffer));
      size = fz_buffer_storage(ctx, buffer, &data);
    }
    fz_catch(ctx) {
      fz_drop_buffer(ctx, buffer);
      buffer = nullptr;
      fz_rethrow(ctx);
    }
  });
  std::string bytes(reinterpret_cast<const char*>(data), size);
  fz_drop_buffer(context(), buffer);
  return bytes;
}

pdf_document* Document::savable() const {
  pdf_document* doc = raw();
  if (page_count() == 0) throw Error("cannot save with zero pages");
  return doc;
}

}  // namespace pdf
