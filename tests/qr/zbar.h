#pragma once
// Decoding with an independent reader (zbarimg from zbar-tools), so that the symbols
// are checked by code that is not ours.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "qr/raster.h"

namespace tz::test {

inline bool haveZbar() { return std::system("command -v zbarimg >/dev/null 2>&1") == 0; }

// The symbols are painted without a quiet zone; the reader needs one, so a white border
// is added around the raster.  With binary set the decoded bytes come back as they are
// (no charset guessing), otherwise as the reader's UTF-8 text.  nullopt when nothing
// was decoded.
inline std::optional<std::string> zbarDecode(const Raster& r, int border = 16, bool binary = false) {
  char path[] = "/tmp/tz_qr_XXXXXX.pgm";
  const int fd = mkstemps(path, 4);
  if (fd < 0) return std::nullopt;
  close(fd);
  {
    std::ofstream out(path, std::ios::binary);
    out << r.toPgm(border);
  }
  const std::string cmd =
      std::string("zbarimg --quiet --raw ") + (binary ? "-Sbinary " : "") + path + " 2>/dev/null";
  std::string text;
  FILE* p = popen(cmd.c_str(), "r");
  if (p) {
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) text.append(buf.data(), n);
    const int rc = pclose(p);
    if (rc != 0) text.clear();
  }
  std::remove(path);
  if (text.empty()) return std::nullopt;
  if (!binary && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace tz::test
