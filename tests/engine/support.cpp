/*
 * Implements the engine tests' helpers. The helpers feed rows from in-memory tables, generate a
 * concept table, and read and write scratch files. They also run poppler and qpdf command-line
 * tools, then parse what those tools print into page counts, text or gray rasters. The raster
 * helpers compare pages pixel by pixel. setInvoiceParams fills the invoice parameters that the
 * layout tests expect.
 */
#include "support.h"

#include "util/utf.h"

#include "tests/common/qt_shell.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace tz::engine::test {

using tz::testing::RunCommand;
using tz::testing::ShellQuote;


// Records every requested index in asked before reading the row, so tests can see which rows the
// engine fetched. The .at() calls throw on a row index or column beyond the table. Values are
// written in column order: Memo columns are converted to UTF-16, and the others are passed as
// stored.
void TableSource::row(int index, report::RowWriter& out) {
  asked.push_back(index);
  const auto& r = rows_.at(index);
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].type == report::ColumnType::Memo)
      out.writeMemo(toUtf16(r.at(i)));
    else
      out.writeString(r.at(i));
  }
}

// Row i carries the number i+1. With rows=2 the rows hold "SKU-1" with "Articulo 1" and "SKU-2"
// with "Articulo 2". Every row shares the same quantity, prices and an empty Descuento.
TableSource conceptSource(int rows, const std::string& prefix) {
  using report::Column;
  using report::ColumnType;
  std::vector<Column> cols = {
      {"ClaveProdServ", ColumnType::String, 16, "", ""},
      {"NoIdentificacion", ColumnType::String, 21, "", ""},
      {"Cantidad", ColumnType::String, 16, "", ""},
      {"ClaveUnidad", ColumnType::String, 16, "", ""},
      {"Unidad", ColumnType::String, 16, "unidad", ""},
      {"Descripcion", ColumnType::Memo, 1, "", ""},
      {"ValorUnitario", ColumnType::String, 16, "", ""},
      {"Importe", ColumnType::String, 16, "", ""},
      {"Descuento", ColumnType::String, 16, "", ""},
      {"ObjetoImp", ColumnType::String, 16, "", ""},
  };
  std::vector<std::vector<std::string>> data;
  for (int i = 0; i < rows; ++i) {
    const std::string n = std::to_string(i + 1);
    data.push_back({"43211503", "SKU-" + n, "1", "H87", "Pieza", prefix + " " + n,
                    "100.00", "100.00", "", "02"});
  }
  return TableSource(std::move(cols), std::move(data));
}

std::string dataPath(const std::string& name) {
  return std::string(TEZMORA_TEST_DATA) + "/engine/" + name;
}

std::string writeFile(const QTemporaryDir& dir, const std::string& name, const std::string& text) {
  const std::string path = dir.path().toStdString() + "/" + name;
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the path is returned. An existing file is overwritten.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The "-" argument sends the text to stdout. Because 2>&1 merges stderr into it, a tool failure
// shows up in the compared text.
std::string pdfText(const std::string& pdf) { return RunCommand("pdftotext -enc UTF-8 " + ShellQuote(pdf) + " - 2>&1"); }

std::string pdfInfo(const std::string& pdf) { return RunCommand("pdfinfo -enc UTF-8 " + ShellQuote(pdf) + " 2>&1"); }

std::string pdfFonts(const std::string& pdf) { return RunCommand("pdffonts " + ShellQuote(pdf) + " 2>&1"); }

std::string runCommand(const std::string& cmd) { return RunCommand(cmd); }

::testing::AssertionResult wellFormed(const std::string& pdf) {
  const std::string check = RunCommand("qpdf --check " + ShellQuote(pdf) + " 2>&1");
  // Success requires qpdf's exact all-clear phrase. A failure carries qpdf's whole output for the
  // test log.
  if (check.find("No syntax or stream encoding errors found") != std::string::npos)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << pdf << ": " << check;
}

Gray raster(const std::string& pdf, int page, int dpi) {
  // With -singlefile and no output name, pdftoppm writes one binary PGM to stdout.
  const std::string pgm = RunCommand("pdftoppm -gray -singlefile -r " + std::to_string(dpi) + " -f " +
                                     std::to_string(page) + " -l " + std::to_string(page) + " " + ShellQuote(pdf));
  Gray g;
  int maxval = 0, consumed = 0;
  // A header that does not parse returns an empty Gray, which mismatch scores as 1.0.
  if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &g.width, &g.height, &maxval, &consumed) != 3) return g;
  // %n gives the offset just after maxval; the +1 skips the single whitespace byte that precedes
  // the pixel data. Each pixel is assumed to be one byte.
  g.pixels = pgm.substr(static_cast<std::size_t>(consumed) + 1);
  return g;
}

double mismatch(const Gray& a, const Gray& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size() || a.pixels.empty())
    return 1.0;
  std::size_t differ = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i)
    if (std::abs(static_cast<unsigned char>(a.pixels[i]) - static_cast<unsigned char>(b.pixels[i])) > 85) ++differ;
  return static_cast<double>(differ) / static_cast<double>(a.pixels.size());
}

std::size_t inked(const Gray& g) {
  std::size_t n = 0;
  // Counts pixels strictly darker than 128.
  for (char c : g.pixels) n += static_cast<unsigned char>(c) < 128;
  return n;
}

int pdfPages(const std::string& pdf) {
  const std::string info = pdfInfo(pdf);
  const auto pos = info.find("Pages:");
  if (pos == std::string::npos) return -1;
  // std::stoi skips the spaces after "Pages:". The function returns -1 when pdfinfo printed no
  // page line.
  return std::stoi(info.substr(pos + 6));
}

int count(const std::string& haystack, const std::string& needle) {
  int n = 0;
  // Matches do not overlap: the search resumes after each match, so count("aaa", "aa") is 1.
  for (auto p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + needle.size())) ++n;
  return n;
}

// Values include accented UTF-8 text and a 302-character Sello (300 'Q' plus "=="). NoUsado is set
// so that tests have a parameter the template never prints.
void setInvoiceParams(report::Engine& e) {
  e.setParam("EmisorNombre", "Comercializadora del Bajío, S.A. de C.V.");
  e.setParam("EmisorRFC", "CBA010203XY1");
  e.setParam("EmisorRegimenFiscal", "601 (General de Ley Personas Morales)");
  e.setParam("Serie", "A");
  e.setParam("Folio", "1234");
  e.setParam("Fecha", "2023-05-01  10:20:30");
  e.setParam("ReceptorNombre", "Juan Pérez Martínez");
  e.setParam("ReceptorRFC", "PEMJ800101AB2");
  e.setParam("ReceptorUsoCFDI", "G03 (Gastos en general)");
  e.setParam("Subtotal", "$ 1,000.00");
  e.setParam("Total", "$ 1,160.00");
  e.setParam("TotalTxt", "(MIL CIENTO SESENTA PESOS 00/100 M.N.)");
  e.setParam("UUID", "6F1A2B3C-4D5E-4F60-8A9B-0C1D2E3F4A5B");
  e.setParam("Sello", std::string(300, 'Q') + "==");
  e.setParam("NoUsado", "nobody prints this");
}

}  // namespace tz::engine::test
