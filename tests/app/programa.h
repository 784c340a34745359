#pragma once
// The built program run whole, as a user runs it, in a folder of the test's own: for the
// tests of the command line and of the batch.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/common/shell.h"

namespace tz::testing {

inline const std::string kPrograma = TEZMORA_BIN_DIR "/tezmora";

// A whole file's bytes; empty when it cannot be read.
inline std::string Lee(const std::filesystem::path& f) {
  std::ifstream in(f, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Salida {
  int codigo = -1;  // -1: did not exit normally
  std::string out, err;
};

// `tezmora ARGS` in `dir`, under env(1)'s `entorno` (assignments, "-u NAME"), with `entrada`
// as its standard input; what it writes is kept in dir's out.txt and err.txt.
inline Salida CorrePrograma(const std::filesystem::path& dir, const std::vector<std::string>& args,
                            const std::string& entorno = "", const std::string& entrada = "") {
  if (!entrada.empty()) std::ofstream(dir / "in.txt", std::ios::binary) << entrada;
  // Appended piecewise: GCC 12 sees a false overlap in "literal" + std::string&&.
  std::string cmd = "cd ";
  cmd.append(ShellQuote(dir.string())).append(" && env ").append(entorno).append(" ").append(ShellQuote(kPrograma));
  for (const std::string& a : args) cmd.append(" ").append(ShellQuote(a));
  cmd.append(entrada.empty() ? " </dev/null" : " <in.txt").append(" >out.txt 2>err.txt");
  const int estado = std::system(cmd.c_str());
  Salida s;
  s.codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  s.out = Lee(dir / "out.txt");
  s.err = Lee(dir / "err.txt");
  return s;
}

}  // namespace tz::testing
