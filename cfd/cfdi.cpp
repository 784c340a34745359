/*
 * Implements the shared CFDI document for both generations. The constructor parses an empty
 * Comprobante template in the version's namespace and binds its root. Each load first clears the
 * binding, then parses through the base class, and then Vincula checks the version text and
 * rebinds the root. Every Tiene… method goes through BuscaComplemento, which walks the Complemento
 * children and hands each match to the shared table, then to this version's table, then to the
 * transport names. The explicit instantiations at the end are what the 3.3 and 4.0 classes link
 * against.
 */
#include "cfd/cfdi.h"

#include "cfd/cadena_tfd.h"
#include "cfd/cfd33.h"
#include "cfd/cfd40.h"
#include "cfd/complementos.h"

namespace tz {

template <class Rasgos>
TCFDI<Rasgos>::TCFDI(TVersion VersionDeCFD) : version_(VersionDeCFD) {
  // CargaVacio throws xml::Failure when this template does not parse, so construction never
  // finishes with an unparsed document.
  CargaVacio(R"(<?xml version="1.0" encoding="UTF-8"?><cfdi:Comprobante xmlns:cfdi=")" +
             xml::SatNamespace(Rasgos::kNsPath) + R"("/>)");
  // Binding must follow the parse, because it reads the root of the document just loaded.
  datos_ = Rasgos::Raiz(XMLDoc());
  datos_.SetAttribute("xmlns:xsi", xml::kXsiNamespace);
  datos_.SetAttribute("xsi:schemaLocation", UbicacionDeEsquema(Rasgos::kNsPath, Rasgos::kXsdPath));
  datos_.Version(Rasgos::kVersion);
}

template <class Rasgos>
bool TCFDI<Rasgos>::LoadFromFile(const std::string& FileName) {
  // Cleared first so that a failed load leaves Datos() a null binding rather than the previous
  // document's root.
  datos_ = {};
  // Vincula runs only when the text was read and parsed; on failure the base class has already set
  // LastError.
  return CargaArchivo(FileName) && Vincula();
}

template <class Rasgos>
bool TCFDI<Rasgos>::LoadFromString(const std::string& XMLString) {
  datos_ = {};
  return CargaTexto(XMLString) && Vincula();
}

template <class Rasgos>
bool TCFDI<Rasgos>::Vincula() {
  // One serialisation answers both tests on the way that succeeds.
  const std::string atributo = "Version=\"" + std::string(Rasgos::kVersion) + "\"";
  // A missing Comprobante is reported apart from a wrong version; in the second case the message
  // quotes the root's attribute, e.g. not a CFDI 4.0: the root element "cfdi:Comprobante" has
  // Version="3.3".
  if (!XMLDoc().XMLContains({"Comprobante", atributo})) {
    if (!Contiene("Comprobante")) return Falla("not a CFDI: no Comprobante in the document");
    return Falla("not a CFDI " + std::string(Rasgos::kVersion) + ": " + VersionDeLaRaiz("Version"));
  }
  try {
    // Raiz reports a root it cannot bind by throwing xml::Failure; the catch turns that into a
    // false return with the message in LastError, while datos_ stays the null binding set by the
    // load.
    datos_ = Rasgos::Raiz(XMLDoc());
  } catch (const xml::Failure& e) {
    return Falla(e.what());
  }
  version_ = TVersion{};  // the one version of this class
  // LastError is cleared only here, after every check has passed.
  Exito();
  return true;
}

template <class Rasgos>
bool TCFDI<Rasgos>::BuscaComplemento(std::initializer_list<std::string_view> Nombres) {
  using Documento = TCFDI<Rasgos>;
  // The rows besides the shared ones; every transport name of Rasgos goes to CartaPorte.
  static constexpr CargaDeComplemento<Documento> kPropios[] = {
      {Rasgos::kPagos, [](Documento& d, std::string_view xml) { d.RecepcionDePagos.SetRecepcionDePagos(xml); }},
      {complemento::kPFIC, [](Documento& d, std::string_view xml) { d.PFIC.SetPFIC(xml); }},
      {complemento::kComercioExterior11, [](Documento& d, std::string_view xml) { d.ComercioExterior.SetComercioExterior(xml); }},
  };
  // For each matching child the lookup tries the shared rows, then this class's rows, then the
  // transport names; the first hit loads the child's XML, so a later matching child overwrites an
  // earlier one in the same object.
  return BuscaEnComplemento(datos_, Nombres, [this](std::string_view nombre, const xml::TXMLNode& hijo) {
    if (CargaPorTabla(kComplementosComunes<Documento>, *this, nombre, hijo) ||
        CargaPorTabla(kPropios, *this, nombre, hijo))
      return;
    // Several transport names (three for 4.0) all load into the one CartaPorte object; the return
    // only leaves the lambda.
    for (std::string_view transporte : Rasgos::kCartaPorte)
      if (transporte == nombre) return CartaPorte.SetCartaPorte(hijo.XML());
  });
}

// Each single-name wrapper goes through the private overload, which wraps the name in a
// one-element list.
template <class Rasgos>
bool TCFDI<Rasgos>::TienePSGECFD() { return BuscaComplemento(complemento::kPSGECFD); }
template <class Rasgos>
bool TCFDI<Rasgos>::TieneDetallista() { return BuscaComplemento(complemento::kDetallista); }
template <class Rasgos>
bool TCFDI<Rasgos>::TieneImpLocal() { return BuscaComplemento(complemento::kImpLocal); }
template <class Rasgos>
bool TCFDI<Rasgos>::TieneDonatarias() { return BuscaComplemento(complemento::kDonatarias); }
template <class Rasgos>
bool TCFDI<Rasgos>::TieneDivisas() { return BuscaComplemento(complemento::kDivisas); }
template <class Rasgos>
bool TCFDI<Rasgos>::TieneLeyendasFiscales() { return BuscaComplemento(complemento::kLeyendasFiscales); }
template <class Rasgos>
bool TCFDI<Rasgos>::TieneNomina() { return BuscaComplemento(complemento::kNomina); }
template <class Rasgos>
bool TCFDI<Rasgos>::TieneRecepcionDePagos() { return BuscaComplemento(Rasgos::kPagos); }
template <class Rasgos>
bool TCFDI<Rasgos>::TieneNotarios() { return BuscaComplemento(complemento::kNotarios); }
// Passes the whole transport list of Rasgos, so a child named with any of cartaporte30,
// cartaporte31 or cartaporte20 makes a 4.0 document answer true.
template <class Rasgos>
bool TCFDI<Rasgos>::TieneCartaPorte() { return BuscaComplemento(Rasgos::kCartaPorte); }
template <class Rasgos>
bool TCFDI<Rasgos>::TieneSPC() { return BuscaComplemento(complemento::kSPC); }
template <class Rasgos>
bool TCFDI<Rasgos>::TienePFIC() { return BuscaComplemento(complemento::kPFIC); }
template <class Rasgos>
bool TCFDI<Rasgos>::TieneAerolineas() { return BuscaComplemento(complemento::kAerolineas); }
template <class Rasgos>
bool TCFDI<Rasgos>::TieneVehiculoUsado() { return BuscaComplemento(complemento::kVehiculoUsado); }
template <class Rasgos>
bool TCFDI<Rasgos>::TieneComercioExterior() { return BuscaComplemento(complemento::kComercioExterior11); }
template <class Rasgos>
bool TCFDI<Rasgos>::TieneINE() { return BuscaComplemento(complemento::kINE); }
template <class Rasgos>
bool TCFDI<Rasgos>::TieneCFDIRegistroFiscal() { return BuscaComplemento(complemento::kCFDIRegistroFiscal); }
template <class Rasgos>
bool TCFDI<Rasgos>::TieneTimbre() { return BuscaComplemento(complemento::kTimbre); }

template <class Rasgos>
bool TCFDI<Rasgos>::TieneAddenda() const { return TieneAddendaEn(datos_); }

template <class Rasgos>
std::string TCFDI<Rasgos>::CadenaOriginalTFD() {
  // TieneTimbre also loads the stamp into Timbre, which the next line reads; without that call the
  // string would come from the empty stamp object.
  if (!TieneTimbre()) return {};
  return CadenaOriginalTFD11(Timbre.Datos());
}

// The member definitions live only in this file, so every Rasgos used by a document class needs an
// instantiation here.
template class TCFDI<RasgosCFD33>;
template class TCFDI<RasgosCFD40>;

}  // namespace tz
