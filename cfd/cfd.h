#pragma once
// CFD 2.0 and 2.2, CFDI 3.0 and 3.2 document: one binding covers the four versions.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "binding/cfdv2030.h"
#include "binding/complementos.h"
#include "cfd/documento.h"

namespace tz {

class TCFD : public TDocumentoCFD {
 public:
  enum class TVersion : std::uint8_t { cfdV20 = 0, cfdV22 = 1, cfdV30 = 2, cfdV32 = 3 };

  // Holds an empty document of the given version until a load replaces it.
  explicit TCFD(TVersion VersionDeCFD = TVersion::cfdV20);

  // True when the document parses, its root is Comprobante in the /cfd/2 or /cfd/3 namespace
  // and carries a version attribute.  Versions 2.0 and 2.2 must be in /cfd/2, 3.0 and 3.2 in
  // /cfd/3, and set Esquema(); any other version loads with Esquema() unchanged.  On false,
  // LastError() says why and Datos() is a null binding.
  bool LoadFromFile(const std::string& FileName);
  bool LoadFromString(const std::string& XMLString);

  cfdv2030::TXMLComprobante Datos() const { return datos_; }
  TVersion Esquema() const { return version_; }

  // The complement objects.  Each holds the empty complement of its kind until the matching
  // Tiene… finds the complement in the document and loads it: read Tiene… first.
  TIedu Iedu;
  TVentaVehiculos VentaVehiculos;
  TAcreditamientoIEPS AcreditamientoIEPS;
  TPSGECFD PSGECFD;
  TDetallista Detallista;
  TImpuestoLocal ImpuestoLocal;
  TDonatarias Donatarias;
  TDivisas Divisas;
  TLeyendasFiscales LeyendasFiscales;
  TNomina Nomina;
  TNotarios Notarios;
  TSPC SPC;
  TAerolineas Aerolineas;
  TVehiculoUsado VehiculoUsado;
  TComercioExterior10 ComercioExterior;
  TINE INE;
  TCFDIRegistroFiscal CFDIRegistroFiscal;
  TTimbre Timbre;

  // Does the document carry the complement?  Each call searches the Complemento element afresh
  // (nothing is cached; the document is never changed) and loads every match, in document
  // order, into the complement object, which keeps the last.  A complement that cannot be read
  // (not well-formed, or its root in another namespace) raises xml::Failure naming it.
  bool TienePSGECFD();
  bool TieneDetallista();
  bool TieneImpLocal();
  bool TieneDonatarias();
  bool TieneDivisas();
  bool TieneLeyendasFiscales();
  bool TieneNomina();
  bool TieneNotarios();
  bool TieneSPC();
  bool TieneAerolineas();
  bool TieneVehiculoUsado();
  bool TieneComercioExterior();
  bool TieneINE();
  bool TieneCFDIRegistroFiscal();
  bool TieneTimbre();
  // An Addenda child of the root (not one nested deeper); no side effect.
  bool TieneAddenda() const;

  // The stamp's original string; empty when the document has no stamp.
  std::string CadenaOriginalTFD();
  // The CFD original string of a 2.0 or 2.2 document (cfd/cadena_cfd.h); empty for 3.0 and
  // 3.2.  Loads the complement objects of the complements it reads, as Tiene… does.
  std::string CadenaOriginal();

 private:
  bool Vincula();
  bool BuscaComplemento(std::string_view Nombre) { return BuscaComplemento({Nombre}); }
  bool BuscaComplemento(std::initializer_list<std::string_view> Nombres);

  cfdv2030::TXMLComprobante datos_;
  TVersion version_;
};

}  // namespace tz
