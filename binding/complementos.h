#pragma once
// The complement objects, one class per complement kind (see complemento.h).  The document
// classes own one object of each kind they know and fill it when they find the complement.
//
// C++ has one namespace for them all, so the kinds that exist in two versions carry the version
// in the class name: TTimbre (stamp 1.0) and TTimbre11, TRecepcionDePagos10 and
// TRecepcionDePagos20, TComercioExterior10 and TComercioExterior11.
#include <string_view>

#include "binding/aerolineas.h"
#include "binding/aieps.h"
#include "binding/cartaporte30.h"
#include "binding/cartaporte31.h"
#include "binding/cce10.h"
#include "binding/cce11.h"
#include "binding/complemento.h"
#include "binding/detallista.h"
#include "binding/divisas.h"
#include "binding/donat.h"
#include "binding/iedu.h"
#include "binding/implocal.h"
#include "binding/ine.h"
#include "binding/leyendasfisc.h"
#include "binding/nomina12.h"
#include "binding/notarios.h"
#include "binding/pagos10.h"
#include "binding/pagos20.h"
#include "binding/pfic.h"
#include "binding/psgecfd.h"
#include "binding/registrofiscal.h"
#include "binding/spc.h"
#include "binding/terceros11.h"
#include "binding/tfd10.h"
#include "binding/tfd11.h"
#include "binding/vehiculousado.h"
#include "binding/ventavehiculos.h"

namespace tz {

// The legend a donees complement carries unless it says otherwise.
inline constexpr std::string_view kLeyendaDonatarias =
    "Este comprobante ampara un donativo, el cual será destinado por la donataria a los fines "
    "propios de su objeto social. En el caso de que los bienes donados hayan sido deducidos "
    "previamente para los efectos del impuesto sobre la renta, este donativo no es deducible. "
    "La reproducción no autorizada de este comprobante constituye un delito en los términos de "
    "las disposiciones fiscales.";

// Fiscal stamp 1.0 (CFD/CFDI 2.0-3.2).
class TTimbre : public TComplemento<tfd10::TXMLTimbreFiscalDigital, &tfd10::GetTimbreFiscalDigital> {
 public:
  TTimbre() : TComplemento({"tfd", "TimbreFiscalDigital", "/TimbreFiscalDigital", "version", "1.0"}) {}
  void SetTimbre(std::string_view XML) { Carga(XML); }
};

// Fiscal stamp 1.1 (CFDI 3.3 and 4.0).
class TTimbre11 : public TComplemento<tfd11::TXMLTimbreFiscalDigital, &tfd11::GetTimbreFiscalDigital> {
 public:
  TTimbre11() : TComplemento({"tfd", "TimbreFiscalDigital", "/TimbreFiscalDigital", "Version", "1.1"}) {}
  void SetTimbre(std::string_view XML) { Carga(XML); }
};

// Payroll 1.2.
class TNomina : public TComplemento<nomina12::TXMLNomina, &nomina12::GetNomina> {
 public:
  TNomina() : TComplemento({"nomina12", "Nomina", "/nomina12", "Version", "1.2"}) {}
  void SetNomina(std::string_view XML) { Carga(XML); }
};

// Payments 1.0 (CFDI 3.3).
class TRecepcionDePagos10 : public TComplemento<pagos10::TXMLPagos, &pagos10::GetPagos> {
 public:
  TRecepcionDePagos10() : TComplemento({"pago10", "Pagos", "/Pagos", "Version", "1.0"}) {}
  void SetRecepcionDePagos(std::string_view XML) { Carga(XML); }
};

// Payments 2.0 (CFDI 4.0).
class TRecepcionDePagos20 : public TComplemento<pagos20::TXMLPagos, &pagos20::GetPagos> {
 public:
  TRecepcionDePagos20() : TComplemento({"pago20", "Pagos", "/Pagos20", "Version", "2.0"}) {}
  void SetRecepcionDePagos(std::string_view XML) { Carga(XML); }
};

// Binds a transport complement of version 2.0, 3.0 or 3.1 (namespaces /CartaPorte20,
// /CartaPorte30, /CartaPorte31) and returns it through the 3.0 classes; raises xml::Failure
// for any other root.
cartaporte30::TXMLCartaPorte VinculaCartaPorte(xml::TXMLDocument& doc);

// Transport complement (Carta Porte).  One object takes the versions that documents carry:
// 3.0 and 3.1 (CFDI 4.0) and 2.0 (CFDI 3.3, and 4.0 documents of 2022-2023).  Datos() reads
// them all through the 3.0 classes: 3.1 is 3.0 with a few additions, and 2.0 has the shapes
// the printed form uses under the same names; what a version lacks reads as empty.
// Datos31() reads the same root through the 3.1 classes, for what only 3.1 has.
class TCartaPorte : public TComplemento<cartaporte30::TXMLCartaPorte, &VinculaCartaPorte> {
 public:
  TCartaPorte() : TComplemento({"cartaporte30", "CartaPorte", "/CartaPorte30", "Version", "3.0"}) {}
  void SetCartaPorte(std::string_view XML) { Carga(XML); }
  cartaporte31::TXMLCartaPorte Datos31() const { return cartaporte31::TXMLCartaPorte(Datos()); }
  // The namespace of the loaded complement ("http://www.sat.gob.mx/CartaPorte31"...).
  std::string Espacio() const { return Datos().NamespaceURI(); }
};

// Foreign trade 1.0 (CFD/CFDI 2.0-3.2).
class TComercioExterior10 : public TComplemento<cce10::TXMLComercioExterior, &cce10::GetComercioExterior> {
 public:
  TComercioExterior10() : TComplemento({"cce", "ComercioExterior", "/ComercioExterior", "Version", "1.0"}) {}
  void SetComercioExterior(std::string_view XML) { Carga(XML); }
};

// Foreign trade 1.1 (CFDI 3.3 and 4.0).
class TComercioExterior11 : public TComplemento<cce11::TXMLComercioExterior, &cce11::GetComercioExterior> {
 public:
  TComercioExterior11() : TComplemento({"cce11", "ComercioExterior", "/ComercioExterior11", "Version", "1.1"}) {}
  void SetComercioExterior(std::string_view XML) { Carga(XML); }
};

// Local taxes (any namespace).
class TImpuestoLocal : public TComplemento<implocal::TXMLImpuestosLocales, &implocal::GetImpuestosLocales> {
 public:
  TImpuestoLocal() : TComplemento({"implocal", "ImpuestosLocales", "/implocal", "version", "1.0"}) {}
  void SetImpLocal(std::string_view XML) { Carga(XML); }
};

// Donees (any namespace).  The empty complement carries the default legend.
class TDonatarias : public TComplemento<donat::TXMLDonatarias, &donat::GetDonatarias> {
 public:
  TDonatarias()
      : TComplemento({"donat", "Donatarias", "/donat", "version", "1.1", "leyenda", kLeyendaDonatarias}) {}
  void SetDonatarias(std::string_view XML) { Carga(XML); }
};

// Foreign currency.
class TDivisas : public TComplemento<divisas::TXMLDivisas, &divisas::GetDivisas> {
 public:
  TDivisas() : TComplemento({"divisas", "Divisas", "/divisas", "version", "1.0"}) {}
  void SetDivisas(std::string_view XML) { Carga(XML); }
};

// Fiscal legends.
class TLeyendasFiscales : public TComplemento<leyendasfisc::TXMLLeyendasFiscales, &leyendasfisc::GetLeyendasFiscales> {
 public:
  TLeyendasFiscales() : TComplemento({"leyendasFisc", "LeyendasFiscales", "/leyendasFiscales", "version", "1.0"}) {}
  void SetLeyendasFiscales(std::string_view XML) { Carga(XML); }
};

// Certification service providers (any namespace; no version).
class TPSGECFD
    : public TComplemento<psgecfd::TXMLPrestadoresDeServiciosDeCFD, &psgecfd::GetPrestadoresDeServiciosDeCFD> {
 public:
  TPSGECFD() : TComplemento({"psgecfd", "PrestadoresDeServiciosDeCFD", "/psgecfd"}) {}
  void Setpsgecfd(std::string_view XML) { Carga(XML); }
};

// Used vehicle.
class TVehiculoUsado : public TComplemento<vehiculousado::TXMLVehiculoUsado, &vehiculousado::GetVehiculoUsado> {
 public:
  TVehiculoUsado() : TComplemento({"vehiculousado", "VehiculoUsado", "/vehiculousado", "Version", "1.0"}) {}
  void SetVehiculoUsado(std::string_view XML) { Carga(XML); }
};

// Educational institutions (no version).
class TIedu : public TComplemento<iedu::TXMLinstEducativas, &iedu::GetinstEducativas> {
 public:
  TIedu() : TComplemento({"iedu", "instEducativas", "/iedu"}) {}
  void SetIedu(std::string_view XML) { Carga(XML); }
};

// Vehicle sale.
class TVentaVehiculos : public TComplemento<ventavehiculos::TXMLVentaVehiculos, &ventavehiculos::GetVentaVehiculos> {
 public:
  TVentaVehiculos() : TComplemento({"ventavehiculos", "VentaVehiculos", "/ventavehiculos", "version", "1.1"}) {}
  void SetVentaVehiculos(std::string_view XML) { Carga(XML); }
};

// IEPS credit (no version).
class TAcreditamientoIEPS : public TComplemento<aieps::TXMLacreditamientoIEPS, &aieps::GetacreditamientoIEPS> {
 public:
  TAcreditamientoIEPS() : TComplemento({"aieps", "acreditamientoIEPS", "/acreditamiento"}) {}
  void SetAcreditamientoIEPS(std::string_view XML) { Carga(XML); }
};

// Retail (no version).
class TDetallista : public TComplemento<detallista::TXMLdetallista, &detallista::Getdetallista> {
 public:
  TDetallista() : TComplemento({"detallista", "detallista", "/detallista"}) {}
  void SetDetallista(std::string_view XML) { Carga(XML); }
};

// Notaries public.
class TNotarios : public TComplemento<notarios::TXMLNotariosPublicos, &notarios::GetNotariosPublicos> {
 public:
  TNotarios() : TComplemento({"notariospublicos", "NotariosPublicos", "/notariospublicos", "Version", "1.0"}) {}
  void SetNotarios(std::string_view XML) { Carga(XML); }
};

// Partial construction services.
class TSPC : public TComplemento<spc::TXMLparcialesconstruccion, &spc::Getparcialesconstruccion> {
 public:
  TSPC()
      : TComplemento({"servicioparcial", "parcialesconstruccion", "/servicioparcialconstruccion", "Version", "1.0"}) {}
  void SetSPC(std::string_view XML) { Carga(XML); }
};

// Fiscal register.
class TCFDIRegistroFiscal
    : public TComplemento<registrofiscal::TXMLCFDIRegistroFiscal, &registrofiscal::GetCFDIRegistroFiscal> {
 public:
  TCFDIRegistroFiscal() : TComplemento({"registrofiscal", "CFDIRegistroFiscal", "/registrofiscal", "Version", "1.0"}) {}
  void SetCFDIRegistroFiscal(std::string_view XML) { Carga(XML); }
};

// Airlines.
class TAerolineas : public TComplemento<aerolineas::TXMLAerolineas, &aerolineas::GetAerolineas> {
 public:
  TAerolineas() : TComplemento({"aerolineas", "Aerolineas", "/aerolineas", "Version", "1.0"}) {}
  void SetAerolineas(std::string_view XML) { Carga(XML); }
};

// Electoral (INE).
class TINE : public TComplemento<ine::TXMLINE, &ine::GetINE> {
 public:
  TINE() : TComplemento({"ine", "INE", "/ine", "Version", "1.1"}) {}
  void SetINE(std::string_view XML) { Carga(XML); }
};

// Coordinated member.
class TPFIC : public TComplemento<pfic::TXMLPFintegranteCoordinado, &pfic::GetPFintegranteCoordinado> {
 public:
  TPFIC() : TComplemento({"pfic", "PFintegranteCoordinado", "/pfic", "version", "1.0"}) {}
  void SetPFIC(std::string_view XML) { Carga(XML); }
};

// On behalf of third parties 1.1 (no version).
class TPorCuentaDeTerceros : public TComplemento<terceros11::TXMLPorCuentadeTerceros, &terceros11::GetPorCuentadeTerceros> {
 public:
  TPorCuentaDeTerceros() : TComplemento({"terceros", "PorCuentadeTerceros", "/terceros"}) {}
  void SetPorCuentaDeTerceros(std::string_view XML) { Carga(XML); }
};

}  // namespace tz
