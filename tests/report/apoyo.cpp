/*
 * Helpers for the report tests: fixture paths under the test data folder, whole-file reads,
 * fixture text with replacements applied, and the corpus folder.
 */
#include "apoyo.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/common/corpus.h"
#include "util/texto.h"

namespace tz::test {

std::string Dato(const std::string& nombre) { return std::string(TEZMORA_TEST_DATA) + "/report/" + nombre; }

// A file that cannot be opened yields an empty text, which TextoDeFixture reports as a failure.
std::string LeeArchivo(const std::string& ruta) {
  std::ifstream in(ruta, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string TextoDeFixture(const std::string& fixture, const Cambios& cambios) {
  std::string texto = LeeArchivo(Dato(fixture));
  EXPECT_FALSE(texto.empty()) << fixture;
  for (const auto& [de, a] : cambios) {
    EXPECT_NE(texto.find(de), std::string::npos) << fixture << " has no " << de;
    std::string out;
    std::size_t i = 0;
    // Pairs apply in order, each to the previous result. The search resumes past the matched text,
    // so an inserted replacement is never rescanned by the same pair.
    for (std::size_t p; (p = texto.find(de, i)) != std::string::npos; i = p + de.size())
      out.append(texto, i, p - i).append(a);
    out.append(texto, i);
    texto = std::move(out);
  }
  return texto;
}

std::string CarpetaCorpus() {
  const std::filesystem::path p = corpusDir();
  std::error_code ec;
  // An empty result tells callers to skip corpus tests.
  if (!std::filesystem::is_directory(p, ec)) return {};
  return std::filesystem::weakly_canonical(p, ec).string();
}

}  // namespace tz::test
