#pragma once
// CFDI 3.3 document.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "binding/cfdv33.h"
#include "binding/complementos.h"
#include "cfd/documento.h"

namespace tz {

class TCFD33 : public TDocumentoCFD {
 public:
  enum class TVersion : std::uint8_t { V33 = 0 };

  // Holds an empty 3.3 document until a load replaces it.
  explicit TCFD33(TVersion VersionDeCFD = TVersion::V33);

  // True when the document parses, carries Version="3.3" and its root is Comprobante in the
  // 3.3 namespace.  On false, LastError() says why and Datos() is a null binding.
  bool LoadFromFile(const std::string& FileName);
  bool LoadFromString(const std::string& XMLString);

  cfdv33::TXMLComprobante Datos() const { return datos_; }
  TVersion Esquema() const { return version_; }

  // The complement objects.  Each holds the empty complement of its kind until the matching
  // Tiene… finds the complement in the document and loads it: read Tiene… first.
  TIedu Iedu;
  TPorCuentaDeTerceros Terceros;
  TVentaVehiculos VentaVehiculos;
  TAcreditamientoIEPS AcreditamientoIEPS;
  TPSGECFD PSGECFD;
  TDetallista Detallista;
  TImpuestoLocal ImpuestoLocal;
  TDonatarias Donatarias;
  TDivisas Divisas;
  TLeyendasFiscales LeyendasFiscales;
  TNomina Nomina;
  TRecepcionDePagos10 RecepcionDePagos;
  TNotarios Notarios;
  TCartaPorte CartaPorte;
  TSPC SPC;
  TPFIC PFIC;
  TAerolineas Aerolineas;
  TVehiculoUsado VehiculoUsado;
  TComercioExterior11 ComercioExterior;
  TINE INE;
  TCFDIRegistroFiscal CFDIRegistroFiscal;
  TTimbre11 Timbre;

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
  bool TieneRecepcionDePagos();
  bool TieneNotarios();
  // Transport complement "cartaporte20:CartaPorte", loaded into CartaPorte (see TCartaPorte).
  bool TieneCartaPorte();
  bool TieneSPC();
  bool TienePFIC();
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

 private:
  bool Vincula();
  bool BuscaComplemento(std::string_view Nombre) { return BuscaComplemento({Nombre}); }
  bool BuscaComplemento(std::initializer_list<std::string_view> Nombres);

  cfdv33::TXMLComprobante datos_;
  TVersion version_;
};

}  // namespace tz
