#pragma once
// CFDI 4.0 document.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "binding/cfdv40.h"
#include "cfd/cfdi.h"
#include "cfd/complementos.h"

namespace tz {

struct RasgosCFD40 {
  enum class TVersion : std::uint8_t { V40 = 0 };
  using TComprobante = cfdv40::TXMLComprobante;
  using TRecepcionDePagos = TRecepcionDePagos20;
  static TComprobante Raiz(xml::TXMLDocument& doc) { return cfdv40::GetComprobante(doc); }
  static constexpr std::string_view kNsPath = "/cfd/4";
  static constexpr std::string_view kXsdPath = "/sitio_internet/cfd/4/cfdv40.xsd";
  static constexpr std::string_view kVersion = "4.0";
  static constexpr std::string_view kPagos = complemento::kPagos20;
  // 3.1 is what 4.0 documents carry today; 2.0 was accepted beside 4.0 until 2023.
  static constexpr std::initializer_list<std::string_view> kCartaPorte = {
      complemento::kCartaPorte30, complemento::kCartaPorte31, complemento::kCartaPorte20};
};

class TCFD40 : public TCFDI<RasgosCFD40> {
 public:
  // Holds an empty 4.0 document until a load replaces it.
  explicit TCFD40(TVersion VersionDeCFD = TVersion::V40) : TCFDI(VersionDeCFD) {}
};

}  // namespace tz
