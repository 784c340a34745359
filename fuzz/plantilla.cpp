// Report templates: the parser on any bytes, and a run (layout and PDF in memory) of every
// template that parses, with a few parameters and a row source of three rows.  A template
// error is an answer; a crash, a hang or runaway memory is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/comun.h"

namespace {

class Filas : public tz::report::RowSource {
 public:
  int open() override { return 3; }
  std::vector<tz::report::Column> columns() override {
    return {{"Descripcion", tz::report::ColumnType::String, 40, {}, {}},
            {"Importe", tz::report::ColumnType::Memo, 12, {}, {}}};
  }
  void row(int i, tz::report::RowWriter& out) override {
    out.writeString(i == 1 ? "Caf\xC3\xA9 \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xE0\xA4\xB9\xE0\xA4\xBF" : "Articulo");
    out.writeMemo(u"1,234.50\r\nsegunda l\u00EDnea");
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tz::fuzz::StartQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string texto(reinterpret_cast<const char*>(data), size);
  tz::engine::Template t;
  try {
    // Pictures named by the template are looked for where none are.
    t = tz::engine::parseTemplate(texto, "/nonexistent/fuzz.xml");
  } catch (const tz::report::EngineError&) {
    return 0;
  }
  static Filas filas;
  const QHash<QString, QString> params{{"Serie", "A"}, {"Total", "1,234.50"}, {"Nombre", "Se\u00F1or \u05E9\u05DC\u05D5\u05DD"}};
  tz::fuzz::Imprime(t, params, &filas);
  return 0;
}
