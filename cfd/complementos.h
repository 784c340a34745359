#pragma once
// Complement detection shared by the document classes: which complements a document carries
// is told by the qualified names of the children of its Complemento element, exactly as the
// document writes them, prefix included.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "binding/xml_node.h"

namespace tz {

// Qualified names searched under Complemento.
namespace complemento {
inline constexpr std::string_view kPSGECFD = "psgecfd:PrestadoresDeServiciosDeCFD";
inline constexpr std::string_view kDetallista = "detallista:detallista";
inline constexpr std::string_view kImpLocal = "implocal:ImpuestosLocales";
inline constexpr std::string_view kDonatarias = "donat:Donatarias";
inline constexpr std::string_view kDivisas = "divisas:Divisas";
inline constexpr std::string_view kLeyendasFiscales = "leyendasFisc:LeyendasFiscales";
inline constexpr std::string_view kNomina = "nomina12:Nomina";
inline constexpr std::string_view kPagos10 = "pago10:Pagos";
inline constexpr std::string_view kPagos20 = "pago20:Pagos";
inline constexpr std::string_view kNotarios = "notariospublicos:NotariosPublicos";
inline constexpr std::string_view kCartaPorte20 = "cartaporte20:CartaPorte";
inline constexpr std::string_view kCartaPorte30 = "cartaporte30:CartaPorte";
inline constexpr std::string_view kCartaPorte31 = "cartaporte31:CartaPorte";
inline constexpr std::string_view kSPC = "servicioparcial:parcialesconstruccion";
inline constexpr std::string_view kPFIC = "pfic:PFintegranteCoordinado";
inline constexpr std::string_view kAerolineas = "aerolineas:Aerolineas";
inline constexpr std::string_view kVehiculoUsado = "vehiculousado:VehiculoUsado";
inline constexpr std::string_view kComercioExterior10 = "cce:ComercioExterior";
inline constexpr std::string_view kComercioExterior11 = "cce11:ComercioExterior";
inline constexpr std::string_view kINE = "ine:INE";
inline constexpr std::string_view kCFDIRegistroFiscal = "registrofiscal:CFDIRegistroFiscal";
inline constexpr std::string_view kTimbre = "tfd:TimbreFiscalDigital";
}  // namespace complemento

// Walks the children of the Complemento element of `comprobante` (its first child Complemento in
// the root's namespace; nothing is created when there is none) in document order, and calls
// `entrega` with each child element whose qualified name contains one of `nombres`, and the
// first such name.  Returns whether any child matched.  The document is only read; an exception
// raised by `entrega` ends the walk and reaches the caller.
bool BuscaEnComplemento(const xml::TXMLNode& comprobante, std::initializer_list<std::string_view> nombres,
                        const std::function<void(std::string_view nombre, const xml::TXMLNode& hijo)>& entrega);

// Does `comprobante` have an Addenda child in its own namespace?  Only direct children count
// (an Addenda inside Complemento does not); nothing is created.
bool TieneAddendaEn(const xml::TXMLNode& comprobante);

// One row of a document class's complement table: the qualified name and how `D` loads the
// complement found under it.
template <class D>
struct CargaDeComplemento {
  std::string_view nombre;
  void (*carga)(D&, std::string_view);
};

// The rows every document class shares (each has these complement objects under these names).
template <class D>
inline constexpr CargaDeComplemento<D> kComplementosComunes[] = {
    {complemento::kPSGECFD, [](D& d, std::string_view xml) { d.PSGECFD.Setpsgecfd(xml); }},
    {complemento::kDetallista, [](D& d, std::string_view xml) { d.Detallista.SetDetallista(xml); }},
    {complemento::kImpLocal, [](D& d, std::string_view xml) { d.ImpuestoLocal.SetImpLocal(xml); }},
    {complemento::kDonatarias, [](D& d, std::string_view xml) { d.Donatarias.SetDonatarias(xml); }},
    {complemento::kDivisas, [](D& d, std::string_view xml) { d.Divisas.SetDivisas(xml); }},
    {complemento::kLeyendasFiscales, [](D& d, std::string_view xml) { d.LeyendasFiscales.SetLeyendasFiscales(xml); }},
    {complemento::kNomina, [](D& d, std::string_view xml) { d.Nomina.SetNomina(xml); }},
    {complemento::kNotarios, [](D& d, std::string_view xml) { d.Notarios.SetNotarios(xml); }},
    {complemento::kSPC, [](D& d, std::string_view xml) { d.SPC.SetSPC(xml); }},
    {complemento::kAerolineas, [](D& d, std::string_view xml) { d.Aerolineas.SetAerolineas(xml); }},
    {complemento::kVehiculoUsado, [](D& d, std::string_view xml) { d.VehiculoUsado.SetVehiculoUsado(xml); }},
    {complemento::kINE, [](D& d, std::string_view xml) { d.INE.SetINE(xml); }},
    {complemento::kCFDIRegistroFiscal, [](D& d, std::string_view xml) { d.CFDIRegistroFiscal.SetCFDIRegistroFiscal(xml); }},
    {complemento::kTimbre, [](D& d, std::string_view xml) { d.Timbre.SetTimbre(xml); }},
};

// Loads `hijo` into `d` by the row of `tabla` named `nombre`; false when no row names it.
template <class D, std::size_t N>
bool CargaPorTabla(const CargaDeComplemento<D> (&tabla)[N], D& d, std::string_view nombre, const xml::TXMLNode& hijo) {
  for (const auto& c : tabla)
    if (c.nombre == nombre) {
      c.carga(d, hijo.XML());
      return true;
    }
  return false;
}

}  // namespace tz
