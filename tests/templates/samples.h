#pragma once
// Realistic documents for the shipped templates, as the report modules of each generation
// hand them to the engine: parameters with their module's names and formatting, row
// sources under their connection names, the logo and QR pictures and the extra page.
// Used by the template tests and by render_templates, which writes them to PDF for
// looking at.
#include "engine/qt_engine.h"
#include "report/engine.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tz::templates::sample {

// Rows given as texts; memo columns are handed over in UTF-16 like the modules do.
class Table : public report::RowSource {
 public:
  Table() = default;
  Table(std::vector<report::Column> columns, std::vector<std::vector<std::string>> rows)
      : columns_(std::move(columns)), rows_(std::move(rows)) {}
  int open() override { return static_cast<int>(rows_.size()); }
  std::vector<report::Column> columns() override { return columns_; }
  void row(int index, report::RowWriter& out) override;

  std::vector<std::vector<std::string>>& rows() { return rows_; }

 private:
  std::vector<report::Column> columns_;
  std::vector<std::vector<std::string>> rows_;
};

// The schema generation decides the connection names the module registers and the name
// it gives the data view "DataView1".
enum class Generation { V40, V33, V2030 };

struct Document {
  Generation generation = Generation::V40;
  std::vector<std::pair<std::string, std::string>> params;
  std::map<std::string, std::shared_ptr<Table>> sources;  // connection name -> rows
  std::string extraPage;  // "Addenda", "Acuse", "CartaPorte" or empty
  bool stamped = true;    // has a QR code on the main page
  bool cartaPorteQr = false;
  bool hospitalQr = false;

  void set(const std::string& name, const std::string& value);
  void remove(const std::string& name);
  std::string get(const std::string& name) const;
  Table& source(const std::string& name) { return *sources.at(name); }
};

// CFDI 4.0 invoice with `concepts` rows; the first eight are hand-written (one with a long
// description), further ones are generated.
Document invoice40(int concepts = 8);
// The same in dollars, with global information, a complement summary, eight tax lines
// and the second QR code.
Document invoice40Usd();
Document invoice33();
Document invoice32();          // CFDI 3.2: 2.x parameter names, addresses, stamp 1.0
Document cfd22();              // CFD 2.2: approval number, no stamp, extra concepts
Document payroll40();
Document payroll32();
Document payment40();
Document payment33();

// Extra pages; each replaces the page of an earlier call, as the modules do.
void addCartaPorte(Document& doc);
void addAddenda(Document& doc);
void addAcuse(Document& doc);

// Runs `templatePath` with `doc` in the order the report modules call the engine, to a PDF
// file (`pdf`) or, with an empty `pdf`, lays it out and returns the document.
void renderPdf(engine::QtEngine& engine, const std::string& templatePath, const Document& doc,
               const std::string& pdf, const std::string& logo);
engine::Document layout(engine::QtEngine& engine, const std::string& templatePath,
                        const Document& doc, const std::string& logo);

// 200 x 200 picture shaped like a QR symbol (finder patterns, random modules).
report::Image qrPicture(unsigned seed);
// A company logo written as PNG.
void writeLogo(const std::string& path);

// The shipped templates in the source tree.
std::string templatePath(const std::string& name);

}  // namespace tz::templates::sample
