#pragma once
// A realistic CFDI 4.0 invoice as the report module would hand it over: parameters with
// the contract's names, concept rows with tax lines, a logo and a QR-sized image.
#include "report/engine.h"

#include <QImage>

#include <string>
#include <vector>

namespace tz::engine::sample {

void setInvoiceParams(report::Engine& engine);
void setCartaPorteParams(report::Engine& engine);

class Concepts : public report::RowSource {
 public:
  explicit Concepts(int rows) : rows_(rows) {}
  int open() override { return rows_; }
  std::vector<report::Column> columns() override;
  void row(int index, report::RowWriter& out) override;

 private:
  int rows_;
};

// 200 x 200, black modules on white, shaped like a QR symbol (not a decodable one).
report::Image qrLikeImage();
// A simple company logo written to `path` (PNG).
void writeLogo(const std::string& path);

}  // namespace tz::engine::sample
