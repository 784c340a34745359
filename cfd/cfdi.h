#pragma once
// What the CFDI 3.3 and 4.0 documents share: the same loads, the same complement objects and
// the same searches; `Rasgos` says what differs (binding, namespace, schema, version text and
// which names the payment and transport complements go by).
#include <initializer_list>
#include <string>
#include <string_view>

#include "binding/complementos.h"
#include "cfd/documento.h"

namespace tz {

template <class Rasgos>
class TCFDI : public TDocumentoCFD {
 public:
  using TVersion = typename Rasgos::TVersion;
  using TComprobante = typename Rasgos::TComprobante;

  // True when the document parses, carries the version text of Rasgos and its root is
  // Comprobante in that version's namespace.  On false, LastError() says why and Datos() is a
  // null binding.
  bool LoadFromFile(const std::string& FileName);
  bool LoadFromString(const std::string& XMLString);

  TComprobante Datos() const { return datos_; }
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
  typename Rasgos::TRecepcionDePagos RecepcionDePagos;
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
  // Transport complement under any of Rasgos::kCartaPorte, loaded into CartaPorte (see TCartaPorte).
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

 protected:
  // Holds an empty document of this version until a load replaces it.
  explicit TCFDI(TVersion VersionDeCFD);
  ~TCFDI() = default;

 private:
  bool Vincula();
  bool BuscaComplemento(std::string_view Nombre) { return BuscaComplemento({Nombre}); }
  bool BuscaComplemento(std::initializer_list<std::string_view> Nombres);

  TComprobante datos_;
  TVersion version_;
};

}  // namespace tz
