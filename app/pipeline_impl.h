#pragma once
// The body of ConvierteCFD over the three document classes, so tests can watch the
// documents' lifetime with classes derived from them.  Only pipeline.cpp and tests
// include this.
#include <filesystem>
#include <string>
#include <system_error>

#include "app/pipeline.h"
#include "cfd/cfd.h"
#include "cfd/cfd33.h"
#include "cfd/cfd40.h"
#include "cfd/detecta_version.h"
#include "cfd/texto.h"

namespace tz {

struct DocumentosCFD {
  using CFD = TCFD;
  using CFD33 = TCFD33;
  using CFD40 = TCFD40;
};

namespace detalle {

template <class Doc>
bool Carga(Doc& doc, const std::string& XMLFName) {
  return EsTextoXML(XMLFName) ? doc.LoadFromString(XMLFName) : doc.LoadFromFile(XMLFName);
}

}  // namespace detalle

template <class Docs>
ResultadoConversion ConvierteCFDCon(ModulosDeReporte& modulos, const std::string& XMLFName,
                                    const std::string& PDFFName, const std::string& RepFName,
                                    std::string RepFName32, std::string RepFName33,
                                    std::string RepFName40, std::string RepFNameNomina32,
                                    std::string RepFNameNomina33, std::string RepFNameNomina40,
                                    std::string RepFNamePagos33, std::string RepFNamePagos40,
                                    const std::string& LogoFName,
                                    const std::string& CondicionesVenta, TDestino Destino) {
  // Declared in this order so that they are released in the opposite one (4.0, 3.3, then
  // the older generations), also when the report module throws.
  typename Docs::CFD cfd(TCFD::TVersion::cfdV20);
  typename Docs::CFD33 cfd33(TCFD33::TVersion::V33);
  typename Docs::CFD40 cfd40(TCFD40::TVersion::V40);

  if (XMLFName.empty()) return {"no XML document given"};

  for (std::string* p : {&RepFName32, &RepFName33, &RepFName40, &RepFNameNomina32,
                         &RepFNameNomina33, &RepFNameNomina40, &RepFNamePagos33, &RepFNamePagos40})
    if (p->empty()) *p = RepFName;

  auto imprime = [&](auto& doc, const std::string& plantilla) -> ResultadoConversion {
    if (Destino == TDestino::rdFile) {
      const std::string pisaria = EntradaQuePisaria(PDFFName, XMLFName, plantilla, LogoFName);
      if (!pisaria.empty()) return {pisaria};
    }
    ResultadoConversion r;
    if (!doc.Aviso().empty()) r.avisos.push_back(doc.Aviso());
    // A missing template is the module's to report: the window shows it as a message box.
    modulos.ExportaPDF(doc, PDFFName, plantilla, LogoFName, CondicionesVenta, Destino);
    return r;
  };

  // Loads the document as generation `code` and prints it; `cargado` tells whether the
  // load succeeded (the error is then the module's, if any).
  auto convierte = [&](int code, bool& cargado) -> ResultadoConversion {
    cargado = false;
    switch (code) {
      case kCFD20:
      case kCFD22:
        if (!detalle::Carga(cfd, XMLFName)) return {cfd.LastError()};
        cargado = true;
        // 2.0 and 2.2 have no template of their own: RepFName32 is for CFDI 3.x.
        return imprime(cfd, RepFName);
      case kCFDI30:
      case kCFDI32:
        if (!detalle::Carga(cfd, XMLFName)) return {cfd.LastError()};
        cargado = true;
        return imprime(cfd, cfd.TieneNomina() ? RepFNameNomina32 : RepFName32);
      case kCFDI33:
        if (!detalle::Carga(cfd33, XMLFName)) return {cfd33.LastError()};
        cargado = true;
        if (cfd33.TieneNomina()) return imprime(cfd33, RepFNameNomina33);
        if (cfd33.TieneRecepcionDePagos()) return imprime(cfd33, RepFNamePagos33);
        return imprime(cfd33, RepFName33);
      case kCFDI40:
        if (!detalle::Carga(cfd40, XMLFName)) return {cfd40.LastError()};
        cargado = true;
        if (cfd40.TieneNomina()) return imprime(cfd40, RepFNameNomina40);
        if (cfd40.TieneRecepcionDePagos()) return imprime(cfd40, RepFNamePagos40);
        return imprime(cfd40, RepFName40);
      default:
        return {MotivoDeDeteccion(XMLFName, code)};
    }
  };

  const int code = DetectaVersion(XMLFName);
  bool cargado = false;
  ResultadoConversion r = convierte(code, cargado);
  if (cargado) return r;
  // The textual look is misled by mere spelling (a comment naming the Comprobante before
  // the root, single quotes, blanks around "="): a well-formed document is then taken by
  // what its root says.
  const int raiz = VersionDeRaiz(XMLFName);
  if (raiz == 0 || raiz == code) return r;
  ResultadoConversion porRaiz = convierte(raiz, cargado);
  return cargado || !EsVersionConocida(code) ? porRaiz : r;
}

}  // namespace tz
