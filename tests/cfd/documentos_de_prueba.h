#pragma once
// Small CFDI documents built around a given Complemento content, for the complement tests.
#include <optional>
#include <string>

namespace prueba {

// Prefixes the tests use, declared on the root as documents usually do.  "nom" is the payroll
// namespace under another prefix than the one searched.
inline const std::string kDeclaraciones =
    R"( xmlns:tfd="http://www.sat.gob.mx/TimbreFiscalDigital" xmlns:nomina12="http://www.sat.gob.mx/nomina12")"
    R"( xmlns:nom="http://www.sat.gob.mx/nomina12" xmlns:pago10="http://www.sat.gob.mx/Pagos")"
    R"( xmlns:pago20="http://www.sat.gob.mx/Pagos20" xmlns:cce="http://www.sat.gob.mx/ComercioExterior")"
    R"( xmlns:cce11="http://www.sat.gob.mx/ComercioExterior11" xmlns:cartaporte20="http://www.sat.gob.mx/CartaPorte20")"
    R"( xmlns:cartaporte30="http://www.sat.gob.mx/CartaPorte30" xmlns:cartaporte31="http://www.sat.gob.mx/CartaPorte31")";

// `complemento` is the content of cfdi:Complemento (none at all when nullopt); `despues` goes
// after it, as children of the root.
inline std::string Documento(const std::string& raiz, const std::optional<std::string>& complemento,
                             const std::string& despues) {
  std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>)" "\n" + raiz + ">\n";
  xml += R"(  <cfdi:Emisor Rfc="EKU9003173C9" rfc="EKU9003173C9"/>)" "\n";
  if (complemento) xml += "  <cfdi:Complemento>" + *complemento + "</cfdi:Complemento>\n";
  xml += despues;
  xml += "</cfdi:Comprobante>\n";
  return xml;
}

inline std::string Cfdi40(const std::optional<std::string>& complemento, const std::string& despues = "") {
  return Documento(R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4")" + kDeclaraciones +
                       R"( Version="4.0" Total="116.00")",
                   complemento, despues);
}

inline std::string Cfdi33(const std::optional<std::string>& complemento, const std::string& despues = "") {
  return Documento(R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3")" + kDeclaraciones +
                       R"( Version="3.3" Total="116.00")",
                   complemento, despues);
}

inline std::string Cfdi32(const std::optional<std::string>& complemento, const std::string& despues = "") {
  return Documento(R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3")" + kDeclaraciones +
                       R"( version="3.2" total="116.00")",
                   complemento, despues);
}

inline std::string Timbre11(const std::string& uuid, const std::string& prefijo = "tfd") {
  return "<" + prefijo + R"(:TimbreFiscalDigital Version="1.1" UUID=")" + uuid +
         R"(" FechaTimbrado="2023-12-01T10:00:00" RfcProvCertif="SPR190613I52" SelloCFD="c2VsbG8=" NoCertificadoSAT="30001000000500003456" SelloSAT="c2F0"/>)";
}

inline std::string Timbre10(const std::string& uuid) {
  return R"(<tfd:TimbreFiscalDigital version="1.0" UUID=")" + uuid +
         R"(" FechaTimbrado="2014-06-10T12:05:00" selloCFD="c2VsbG8=" noCertificadoSAT="20001000000100005761" selloSAT="c2F0"/>)";
}

}  // namespace prueba
