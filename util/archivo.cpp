/*
 * Reads a file from outside into memory only after checking, through the open descriptor, that it
 * is a regular file within a size cap. It also tells whether two paths name the same file.
 * LeeArchivoRegular opens without blocking, then runs fstat on that same descriptor. It reports
 * each failure through why, and a scope guard closes the descriptor on every return after the
 * open.
 */
#include "util/archivo.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tz {
namespace {

// Gives the why text for a mode that is not a regular file; any kind not listed here gets the
// plain wording.
const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "not a regular file (a folder)";
  if (S_ISFIFO(mode)) return "not a regular file (a FIFO)";
  if (S_ISSOCK(mode)) return "not a regular file (a socket)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "not a regular file (a device)";
  return "not a regular file";
}

// Integer division truncates: 80 MiB plus a few bytes prints "80 MB", and anything under 1 MiB
// prints "0 MB".
std::string megabytes(std::size_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MB"; }

}  // namespace

bool LeeArchivoRegular(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& why) {
  // Cleared first, so every failing return leaves bytes empty.
  bytes.clear();
  if (path.empty()) {
    why = "file not found";
    return false;
  }
  // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer;
  // what was opened is then looked at before a single byte is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // errno is saved at once, because building the strings below may change it.
    const int e = errno;
    why = e == ENOENT || e == ENOTDIR ? std::string("file not found")
                                      : "cannot open the file: " + std::string(std::strerror(e));
    return false;
  }
  // Closes the descriptor on every return from here on, whether the read succeeded or failed.
  struct Cierra {
    int fd;
    ~Cierra() { ::close(fd); }
  } cierra{fd};
  // fstat runs on the descriptor rather than the path, so the object checked is the very one that
  // will be read.
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    why = "cannot read the file: " + std::string(std::strerror(errno));
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    why = kindOf(st.st_mode);
    return false;
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  if (size > maxBytes) {
    why = "the file is " + megabytes(size) + ", more than the " + megabytes(maxBytes) + " accepted";
    return false;
  }
  bytes.resize(size);
  std::size_t got = 0;
  // read may return fewer bytes than asked for, so the loop keeps going until size is reached;
  // EINTR is retried.
  while (got < size) {
    const ssize_t n = ::read(fd, bytes.data() + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = "cannot read the file: " + std::string(std::strerror(errno));
      bytes.clear();
      return false;
    }
    if (n == 0) break;  // shrank while being read: take what is there
    got += static_cast<std::size_t>(n);
  }
  // Trims to what was really read. A file that grew after fstat is read only up to the size seen
  // then.
  bytes.resize(got);
  why.clear();
  return true;
}

bool MismoArchivo(const std::string& a, const std::string& b) {
  // An empty path is false without touching the filesystem. The error_code overload turns a
  // missing file into false instead of an exception.
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  const bool same = std::filesystem::equivalent(a, b, ec);
  return !ec && same;
}

}  // namespace tz
