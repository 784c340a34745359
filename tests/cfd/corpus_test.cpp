// Loads every real sample of the shared corpus, when it is there, with the class its
// detected generation picks, and reads the header and every concept.
#include <filesystem>

#include <gtest/gtest.h>

#include "cfd/cfd.h"
#include "cfd/cfd33.h"
#include "cfd/cfd40.h"
#include "cfd/detecta_version.h"
#include "tests/common/corpus.h"

namespace {

TEST(Corpus, EverySampleLoadsWithItsGeneration) {
  const std::filesystem::path kCorpus = corpusDir();
  if (!std::filesystem::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
  int loaded = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
    if (entry.path().extension() != ".xml") continue;
    const std::string path = entry.path().string();
    const int generation = tz::DetectaVersion(path);
    SCOPED_TRACE(path);
    std::string emisor, total;
    int conceptos = 0;
    if (generation == tz::kCFDI40) {
      tz::TCFD40 doc;
      ASSERT_TRUE(doc.LoadFromFile(path)) << doc.LastError();
      auto d = doc.Datos();
      emisor = d.Emisor().Rfc();
      total = d.Total();
      for (int i = 0; i < d.Conceptos().Count(); ++i, ++conceptos) d.Conceptos().Concepto(i).Importe();
    } else if (generation == tz::kCFDI33) {
      tz::TCFD33 doc;
      ASSERT_TRUE(doc.LoadFromFile(path)) << doc.LastError();
      auto d = doc.Datos();
      emisor = d.Emisor().Rfc();
      total = d.Total();
      for (int i = 0; i < d.Conceptos().Count(); ++i, ++conceptos) d.Conceptos().Concepto(i).Importe();
    } else {
      ASSERT_TRUE(generation == 20 || generation == 22 || generation == 30 || generation == 32) << generation;
      tz::TCFD doc;
      ASSERT_TRUE(doc.LoadFromFile(path)) << doc.LastError();
      auto d = doc.Datos();
      emisor = d.Emisor().rfc();
      total = d.total();
      for (int i = 0; i < d.Conceptos().Count(); ++i, ++conceptos) d.Conceptos().Concepto(i).importe();
    }
    EXPECT_FALSE(emisor.empty());
    EXPECT_FALSE(total.empty());
    EXPECT_GT(conceptos, 0);
    ++loaded;
  }
  EXPECT_GT(loaded, 0);
}

}  // namespace
