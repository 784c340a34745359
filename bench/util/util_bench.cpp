#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "util/catalogo.h"
#include "util/importe.h"
#include "util/texto.h"
#include "util/volcado.h"

namespace {

// 1,000,000 bytes holding 100,000 double blanks: 100,000 replacements.
std::string textWithDoubleBlanks() {
  std::string t;
  t.reserve(1'000'000);
  for (int i = 0; i < 100'000; ++i) t += "Concep  to";
  return t;
}

void BM_ReemplazaTodo_1MB_100k(benchmark::State& state) {
  const std::string text = textWithDoubleBlanks();
  for (auto _ : state) benchmark::DoNotOptimize(tz::ReemplazaTodo(" ", "  ", text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReemplazaTodo_1MB_100k)->Unit(benchmark::kMillisecond);

// The same megabyte as one run of blanks: every replacement is found right where the
// previous one was written, 999,999 replacements in all.
void BM_ReemplazaTodo_1MB_OneRunOfBlanks(benchmark::State& state) {
  const std::string text(1'000'000, ' ');
  for (auto _ : state) benchmark::DoNotOptimize(tz::ReemplazaTodo(" ", "  ", text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReemplazaTodo_1MB_OneRunOfBlanks)->Unit(benchmark::kMillisecond);

// Growing replacement ("T" by two blanks, as the report modules do with dates).
void BM_ReemplazaTodo_1MB_Growing(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 50'000; ++i) text += "2023-01-0T";
  text.resize(1'000'000, 'x');
  for (auto _ : state) benchmark::DoNotOptimize(tz::ReemplazaTodo("  ", "T", text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReemplazaTodo_1MB_Growing)->Unit(benchmark::kMillisecond);

void BM_ImporteConLetra(benchmark::State& state) {
  const std::vector<double> amounts = {0.5,       21,          101,         1234.56,     100000,
                                       1001000,   2500000.50,  21000000,    999999999.99, 4589.07,
                                       37.125,    712345.8,    98765432.1,  1e9,          16.16};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tz::ImporteConLetra(amounts[i]));
    if (++i == amounts.size()) i = 0;
  }
}
BENCHMARK(BM_ImporteConLetra);

void BM_FormatoMonedaTexto(benchmark::State& state) {
  const std::vector<std::string> amounts = {"1234.5", "0.125", "999999999.99", "-1234.5", "abc", "16.000000"};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tz::FormatoMonedaTexto(amounts[i]));
    if (++i == amounts.size()) i = 0;
  }
}
BENCHMARK(BM_FormatoMonedaTexto);

// A report issues a few dozen lookups; each one checks the file's size and time.
void BM_DescripcionCatalogo(benchmark::State& state) {
  const tz::Catalogo cat(std::filesystem::path(TEZMORA_SOURCE_DIR) / "templates" / "Catalogo.ini");
  for (auto _ : state) benchmark::DoNotOptimize(tz::DescripcionCatalogo(cat, "ConfigAutotransporte", "T3S2"));
}
BENCHMARK(BM_DescripcionCatalogo);

// An addenda far past the limit: the dump stops at about 100,000 characters.
void BM_VolcadoXML_LargeAddenda(benchmark::State& state) {
  std::string xml = "<Addenda>";
  for (int i = 0; i < 100'000; ++i) xml += "<Dato Nombre=\"Campo\" Valor=\"" + std::to_string(i) + "\"/>";
  xml += "</Addenda>";
  pugi::xml_document doc;
  doc.load_buffer(xml.data(), xml.size());
  for (auto _ : state) benchmark::DoNotOptimize(tz::VolcadoXML(doc.document_element()));
}
BENCHMARK(BM_VolcadoXML_LargeAddenda)->Unit(benchmark::kMicrosecond);

}  // namespace
