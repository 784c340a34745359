// The whole conversion of a document to a PDF in memory: the program's context, report
// modules and shipped templates, the document given as XML text.  Every failure must come
// back as the conversion's one error, never as a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/context.h"
#include "cfd/texto.h"
#include "engine/output.h"
#include "engine/pdf_fonts.h"
#include "engine/pdf_images.h"
#include "fuzz/comun.h"

namespace {

struct Programa {
  tz::ContextoAplicacion contexto{TEZMORA_BIN_DIR};
  tz::ConvertidorCFD convertidor{contexto};
  tz::engine::PdfImageCache imagenes;
  tz::engine::PdfFontCache fuentes;

  Programa() {
    contexto.mensajes().MuestraAviso = [](const std::string&) {};
    for (tz::engine::QtEngine* m : {&contexto.motorCFD(), &contexto.motorCFD33(), &contexto.motorCFD40()}) {
      m->setPreviewHandler([this](const tz::engine::Document& d) { tz::engine::renderPdf(d, &imagenes, &fuentes); });
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tz::fuzz::StartQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Programa programa;
  std::string xml = tz::DecodificaTexto(std::string_view(reinterpret_cast<const char*>(data), size));
  // Shorter values are taken for file names: blanks after the root keep it XML text.
  xml.append(tz::kLongitudTextoXML, ' ');
  tz::PeticionDeConversion p;
  p.XMLFName = xml;
  p.Destino = tz::TDestino::rdPreview;
  p.Paginas = tz::fuzz::kPaginas;
  programa.convertidor.Convierte(p);
  QCoreApplication::processEvents();  // see Imprime in comun.h
  return 0;
}
