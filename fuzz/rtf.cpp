// The RTF reader on any text, and the rich text it gives laid out in a cell and written as a
// PDF in memory (control words choose sizes and characters that reach the fonts).
#include <cstddef>
#include <cstdint>
#include <string>

#include <QString>

#include "engine/rtf.h"
#include "fuzz/comun.h"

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
  QString texto = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  tz::engine::parseRtf(texto, tz::engine::defaultRtfPalette());
  // The layout reads a text as RTF only when it starts like one.
  if (!tz::engine::looksLikeRtf(texto)) texto.prepend(QStringLiteral("{\\rtf1 "));
  tz::fuzz::Imprime(plantilla, {{"Texto", texto}}, nullptr);
  return 0;
}
