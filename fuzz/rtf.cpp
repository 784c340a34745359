// The RTF reader on any text, and the rich text it gives laid out in a cell and written as a
// PDF in memory (control words choose sizes and characters that reach the fonts).
#include <cstddef>
#include <cstdint>
#include <string>

#include <QHash>
#include <QString>

#include "engine/coverage.h"
#include "engine/layout.h"
#include "engine/output.h"
#include "engine/pdf_fonts.h"
#include "engine/pdf_images.h"
#include "engine/rtf.h"
#include "engine/template.h"
#include "fuzz/qt.h"
#include "report/engine.h"

namespace {

const char* const kPlantilla = R"(<report name="R" units="pt">
  <page name="P" paper="letter">
    <block><richtext x="0" y="0" w="200" h="60" overflow="shrink">{Texto}</richtext></block>
    <block><richtext x="0" y="0" w="300">{Texto}</richtext></block>
  </page>
</report>)";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tz::fuzz::StartQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tz::engine::Template plantilla = tz::engine::parseTemplate(kPlantilla, "rtf.xml");
  static tz::engine::PdfImageCache imagenes;
  static tz::engine::PdfFontCache fuentes;
  static tz::engine::GlyphCoverage cobertura;
  QString texto = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  tz::engine::parseRtf(texto, tz::engine::defaultRtfPalette());
  // The layout reads a text as RTF only when it starts like one.
  if (!tz::engine::looksLikeRtf(texto)) texto.prepend(QStringLiteral("{\\rtf1 "));
  QHash<QString, QString> params{{"Texto", texto}};
  tz::engine::LayoutRequest req;
  req.tpl = &plantilla;
  req.pages.push_back(&plantilla.pages.front());
  req.params = &params;
  req.source = [](const tz::engine::Band&) -> tz::report::RowSource* { return nullptr; };
  req.maxPages = tz::fuzz::kPaginas;
  req.coverage = &cobertura;
  req.warn = [](const std::string&) {};
  try {
    const tz::engine::Document doc = tz::engine::layoutReport(req);
    tz::engine::renderPdf(doc, &imagenes, &fuentes);
  } catch (const tz::report::EngineError&) {
  }
  return 0;
}
