#pragma once
// Shared helpers of the engine tests: a Qt application for fonts, table-backed row
// sources, temporary folders and PDF text extraction.
#include "engine/qt_engine.h"
#include "report/engine.h"
#include "report/mensajes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tz::engine::test {

// Rows given as texts; columns whose type is Memo are handed over in UTF-16.
class TableSource : public report::RowSource {
 public:
  TableSource(std::vector<report::Column> columns, std::vector<std::vector<std::string>> rows)
      : columns_(std::move(columns)), rows_(std::move(rows)) {}
  int open() override {
    ++opens;
    return static_cast<int>(rows_.size());
  }
  std::vector<report::Column> columns() override { return columns_; }
  void row(int index, report::RowWriter& out) override;

  int opens = 0;
  std::vector<int> asked;

 private:
  std::vector<report::Column> columns_;
  std::vector<std::vector<std::string>> rows_;
};

// The header, party, total and stamp parameters of the engine tests' invoice.
void setInvoiceParams(report::Engine& e);

// A concept source like the one of the CFDI 4.0 report module, with n generated rows.
TableSource conceptSource(int rows, const std::string& descriptionPrefix = "Articulo");

std::string dataPath(const std::string& name);
std::string writeFile(const QTemporaryDir& dir, const std::string& name, const std::string& text);
std::string readFile(const std::string& path);
// Text of a PDF as pdftotext gives it (-layout off); pages separated by form feeds.
std::string pdfText(const std::string& pdf);
std::string pdfInfo(const std::string& pdf);
std::string pdfFonts(const std::string& pdf);
// Output of a shell command (stdout).
std::string runCommand(const std::string& cmd);
int pdfPages(const std::string& pdf);
// Strictly well-formed (qpdf --check): cross-reference offsets, stream lengths, compressed
// streams; poppler would silently repair what qpdf reports.
::testing::AssertionResult wellFormed(const std::string& pdf);

// A page of a PDF as poppler rasterises it, 8-bit gray.
struct Gray {
  int width = 0, height = 0;
  std::string pixels;
};
Gray raster(const std::string& pdf, int page, int dpi);
// Share of the pixels that differ by more than a third of the scale (1 when the sizes
// differ): two writers drawing the same outlines differ only by anti-aliasing at edges.
double mismatch(const Gray& a, const Gray& b);
// How many pixels are darker than mid-gray.
std::size_t inked(const Gray& g);
int count(const std::string& haystack, const std::string& needle);

// Collects what the engine tells the user instead of printing it.
class Recorded final : public MensajesAlUsuario {
 public:
  void Error(const std::string& text) override { errors.push_back(text); }
  void Aviso(const std::string& text) override { warnings.push_back(text); }
  std::vector<std::string> errors, warnings;
};

}  // namespace tz::engine::test
