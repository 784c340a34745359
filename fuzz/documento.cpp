// Document intake: bytes -> text -> version -> document of that generation -> every complement
// question -> the stamp's original string.  Whatever the bytes, the answers are a result or
// an xml::Failure; never a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "binding/xml_node.h"
#include "cfd/cfd.h"
#include "cfd/cfd33.h"
#include "cfd/cfd40.h"
#include "cfd/detecta_version.h"
#include "cfd/texto.h"

namespace {

template <class Doc>
void Pregunta(Doc& d) {
  d.TienePSGECFD();
  d.TieneDetallista();
  d.TieneImpLocal();
  d.TieneDonatarias();
  d.TieneDivisas();
  d.TieneLeyendasFiscales();
  d.TieneNomina();
  d.TieneNotarios();
  d.TieneSPC();
  d.TieneAerolineas();
  d.TieneVehiculoUsado();
  d.TieneComercioExterior();
  d.TieneINE();
  d.TieneCFDIRegistroFiscal();
  d.TieneTimbre();
  d.TieneAddenda();
  d.CadenaOriginalTFD();
  if constexpr (!std::is_same_v<Doc, tz::TCFD>) {
    d.TieneRecepcionDePagos();
    d.TieneCartaPorte();
    d.TienePFIC();
  }
}

template <class Doc>
void Carga(const std::string& texto) {
  Doc d;
  try {
    if (d.LoadFromString(texto)) Pregunta(d);
  } catch (const tz::xml::Failure&) {
    // A complement that cannot be read: the conversion reports it.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string aviso;
  const std::string texto =
      tz::DecodificaTexto(std::string_view(reinterpret_cast<const char*>(data), size), &aviso);
  switch (tz::DetectaVersionTexto(texto)) {
    case tz::kCFDI40: Carga<tz::TCFD40>(texto); break;
    case tz::kCFDI33: Carga<tz::TCFD33>(texto); break;
    default: Carga<tz::TCFD>(texto); break;
  }
  return 0;
}
