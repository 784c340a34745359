/*
 * Declares the CFDI 3.3 document as the shared CFDI template specialised by a traits struct.
 */
#pragma once
// CFDI 3.3 document.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "binding/cfdv33.h"
#include "cfd/cfdi.h"
#include "cfd/complementos.h"

namespace tz {

// Supplies the template with the 3.3 root getter, the namespace and schema paths, the version text
// and the payments and Carta Porte complement names.
struct RasgosCFD33 {
  enum class TVersion : std::uint8_t { V33 = 0 };
  using TComprobante = cfdv33::TXMLComprobante;
  using TRecepcionDePagos = TRecepcionDePagos10;
  static TComprobante Raiz(xml::TXMLDocument& doc) { return cfdv33::GetComprobante(doc); }
  static constexpr std::string_view kNsPath = "/cfd/3";
  static constexpr std::string_view kXsdPath = "/sitio_internet/cfd/3/cfdv33.xsd";
  static constexpr std::string_view kVersion = "3.3";
  static constexpr std::string_view kPagos = complemento::kPagos10;
  // A list, so that a version can search several Carta Porte names; 3.3 has one.
  static constexpr std::initializer_list<std::string_view> kCartaPorte = {complemento::kCartaPorte20};
};

class TCFD33 : public TCFDI<RasgosCFD33> {
 public:
  // Holds an empty 3.3 document until a load replaces it.
  explicit TCFD33(TVersion VersionDeCFD = TVersion::V33) : TCFDI(VersionDeCFD) {}

  TPorCuentaDeTerceros Terceros;
};

}  // namespace tz
