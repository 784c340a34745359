#pragma once
// Running the outside tools that check our output independently (pdftotext, zbarimg,
// dpkg-deb), for tests with or without Qt.
#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace tz::testing {

// Standard output of a shell command; empty when it cannot be started.
inline std::string RunCommand(const std::string& cmd) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) return out;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe.get())) > 0) out.append(buf.data(), n);
  return out;
}

// A single-quoted shell word, whatever the text holds.
inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace tz::testing
