/*
 * Builds the original string of a version 2.0 or 2.2 invoice. CadenaOriginalCFD loads a copy of
 * the document and reads its parts through the typed bindings in a fixed order: voucher, issuer,
 * receiver, concepts, taxes, then complements. Each value goes to a Cadena, which joins the values
 * with "|" and hands the result to NormalizaCadenaOriginal. Concept and voucher complements are
 * recognised by a substring of their element's qualified name. Each complement found is first
 * loaded into its own object inside the TCFD and then read through that object's Datos(), so the
 * TCFD passed in is changed as a side effect.
 */
#include "cfd/cadena_cfd.h"

#include <string_view>

#include "cfd/cadena_tfd.h"
#include "cfd/cfd.h"
#include "cfd/complementos.h"

namespace tz {
namespace {

// Plain substring test, so a prefixed name such as "cfdi:Parte" matches "Parte" whatever its
// prefix, and any longer name containing the word matches as well.
bool Contiene(std::string_view nombre, std::string_view palabra) { return nombre.find(palabra) != std::string_view::npos; }

// The string as it is built: every field after a "|".  An optional field is left out when
// empty; a required one always takes its place, empty or not (its trailing blank goes in the
// normalisation, so an empty required field reads "||").
class Cadena {
 public:
  // Optional field: an empty value adds nothing at all, so an empty attribute and an absent one
  // give the same string.
  void O(std::string_view valor) {
    if (!valor.empty()) s_.append("|").append(valor);
  }
  // The number is always written, because std::to_string never yields an empty string: 0 gives
  // "|0".
  void O(int valor) { O(std::to_string(valor)); }
  // Required field: always "|", the value and a blank, so an empty value leaves "| " instead of
  // vanishing.
  void R(std::string_view valor) { s_.append("|").append(valor).append(" "); }
  // Rvalue-qualified so the buffer is moved out once; call it as std::move(c).Termina(). O("|")
  // closes the string with "||". With a single field "2.2" the text is "||2.2||" before
  // normalisation: s_ starts as "|", O("2.2") adds "|2.2", and O("|") adds "||".
  std::string Termina() && {
    O("|");
    return NormalizaCadenaOriginal(std::move(s_));
  }

 private:
  // Starts with one "|", so that once the first field adds its own separator the string opens with
  // "||".
  std::string s_ = "|";
};

// Calls `f` with each child element of `padre`, in document order, and its qualified name.
template <class F>
void PorHijo(const xml::TXMLNode& padre, F&& f) {
  // Visits direct children only, one level down. Text, comments and other non-element nodes are
  // skipped, and f decides what each name means.
  for (pugi::xml_node c = padre.dom().first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) f(xml::TXMLNode(c, padre.document()), std::string_view(c.name()));
  }
}

// The ten attributes of an address (T_Ubicacion, T_UbicacionFiscal).  The country is a
// required field of the receiver's address: the stylesheets give it a place even when the
// address is absent, which 2.2 allows.
template <class U>
void Ubicacion(Cadena& c, const U& u, bool paisRequerido = false) {
  // Fields in the stylesheets' order. Each is optional unless paisRequerido, so an address whose
  // fields are all empty adds nothing.
  c.O(u.calle());
  c.O(u.noExterior());
  c.O(u.noInterior());
  c.O(u.colonia());
  c.O(u.localidad());
  c.O(u.referencia());
  c.O(u.municipio());
  c.O(u.estado());
  // With paisRequerido an empty country still adds "| ", so a receiver without an address
  // contributes exactly one empty field.
  if (paisRequerido) {
    c.R(u.pais());
  } else {
    c.O(u.pais());
  }
  c.O(u.codigoPostal());
}

// Number, date and customs office of one customs entry, each optional.
void Aduana(Cadena& c, const cfdv2030::TXMLT_InformacionAduanera& ia) {
  c.O(ia.numero());
  c.O(ia.fecha());
  c.O(ia.aduana());
}

// One concept complement, by the name of its element.
void ComplementoDeConcepto(Cadena& c, TCFD& CFD, const xml::TXMLNode& f, std::string_view nombre) {
  // Each test is a separate if, so a name containing several of these words is handled once for
  // each. The complement's subtree is serialised and loaded into its TCFD object before its fields
  // are read.
  if (Contiene(nombre, "iedu:instEducativas")) {
    CFD.Iedu.SetIedu(f.XML());
    const auto d = CFD.Iedu.Datos();
    c.R(d.version());
    c.R(d.nombreAlumno());
    c.R(d.CURP());
    c.R(d.nivelEducativo());
    c.R(d.autRVOE());
    c.O(d.rfcPago());
  }
  // After the three required fields, the customs entries are written inline with the same three
  // fields that Aduana writes.
  if (Contiene(nombre, "ventavehiculos:VentaVehiculos")) {
    CFD.VentaVehiculos.SetVentaVehiculos(f.XML());
    const auto d = CFD.VentaVehiculos.Datos();
    c.R(d.version());
    c.R(d.ClaveVehicular());
    c.R(d.Niv());
    const auto aduanas = d.InformacionAduanera();
    for (int i = 0; i < aduanas.Count(); ++i) {
      c.O(aduanas[i].numero());
      c.O(aduanas[i].fecha());
      c.O(aduanas[i].aduana());
    }
  }
  // Both fields are optional here, unlike the required fields of the other two concept
  // complements.
  if (Contiene(nombre, "aieps:acreditamientoIEPS")) {
    CFD.AcreditamientoIEPS.SetAcreditamientoIEPS(f.XML());
    const auto d = CFD.AcreditamientoIEPS.Datos();
    c.O(d.Version());
    c.O(d.TAR());
  }
}

// The concept's own fields, then its customs entries (its own, or those of its parts: the
// stylesheets take every InformacionAduanera below the concept), its property account and its
// concept complements.  The schema lets a concept carry only one of these kinds, so taking the
// children in document order is the stylesheets' order.
void Concepto(Cadena& c, TCFD& CFD, const cfdv2030::TXMLConcepto& concepto) {
  // The fields go from cantidad to importe; only descripcion is required, so an empty description
  // still takes its place.
  c.O(concepto.cantidad());
  c.O(concepto.unidad());
  c.O(concepto.noIdentificacion());
  c.R(concepto.descripcion());
  c.O(concepto.valorUnitario());
  c.O(concepto.importe());
  // A Parte child sends each of its customs entries through Aduana, while CuentaPredial writes
  // only its number.
  PorHijo(concepto, [&](const xml::TXMLNode& hijo, std::string_view nombre) {
    if (Contiene(nombre, "InformacionAduanera")) Aduana(c, cfdv2030::TXMLT_InformacionAduanera(hijo));
    if (Contiene(nombre, "Parte")) {
      const cfdv2030::TXMLParte parte(hijo);
      for (int i = 0; i < parte.Count(); ++i) Aduana(c, parte[i]);
    }
    if (Contiene(nombre, "CuentaPredial")) c.O(cfdv2030::TXMLCuentaPredial(hijo).numero());
    if (Contiene(nombre, "ComplementoConcepto")) {
      // Each element inside ComplementoConcepto is dispatched by its own qualified name; a name
      // none of the tests matches adds nothing.
      PorHijo(hijo, [&](const xml::TXMLNode& f, std::string_view n) { ComplementoDeConcepto(c, CFD, f, n); });
    }
  });
}

// Retentions come first, each with impuesto and importe, then their total. Transfers follow with
// their rate, then their total. Every field is optional, so a document whose tax fields are all
// empty adds nothing.
void Impuestos(Cadena& c, const cfdv2030::TXMLImpuestos& impuestos) {
  const auto retenciones = impuestos.Retenciones();
  for (int i = 0; i < retenciones.Count(); ++i) {
    c.O(retenciones[i].impuesto());
    c.O(retenciones[i].importe());
  }
  c.O(impuestos.totalImpuestosRetenidos());
  const auto traslados = impuestos.Traslados();
  for (int i = 0; i < traslados.Count(); ++i) {
    c.O(traslados[i].impuesto());
    c.O(traslados[i].tasa());
    c.O(traslados[i].importe());
  }
  c.O(impuestos.totalImpuestosTrasladados());
}

void Nomina(Cadena& c, const nomina12::TXMLNomina& n) {
  // Each group of fields is collected into an initializer list of std::string and written as
  // optional fields, so the order of the list is the order in the string.
  for (const std::string& v : {n.Version(), n.TipoNomina(), n.FechaPago(), n.FechaInicialPago(), n.FechaFinalPago(),
                               n.NumDiasPagados(), n.TotalPercepciones(), n.TotalDeducciones(), n.TotalOtrosPagos()})
    c.O(v);
  const auto emisor = n.Emisor();
  c.O(emisor.Curp());
  c.O(emisor.RegistroPatronal());
  c.O(emisor.RfcPatronOrigen());
  c.O(emisor.EntidadSNCF().OrigenRecurso());
  c.O(emisor.EntidadSNCF().MontoRecursoPropio());
  const auto r = n.Receptor();
  for (const std::string& v : {r.Curp(), r.NumSeguridadSocial(), r.FechaInicioRelLaboral(), r.Antiguedad(),
                               r.TipoContrato(), r.Sindicalizado(), r.TipoJornada(), r.TipoRegimen(), r.NumEmpleado(),
                               r.Departamento(), r.Puesto(), r.RiesgoPuesto(), r.PeriodicidadPago(), r.Banco(),
                               r.CuentaBancaria(), r.SalarioBaseCotApor(), r.SalarioDiarioIntegrado(), r.ClaveEntFed()})
    c.O(v);
  // The receiver's repeated items, each giving RfcLabora and PorcentajeTiempo, follow the
  // receiver's eighteen attributes.
  for (int i = 0; i < r.Count(); ++i) {
    c.O(r[i].RfcLabora());
    c.O(r[i].PorcentajeTiempo());
  }
  const auto p = n.Percepciones();
  for (const std::string& v :
       {p.TotalSueldos(), p.TotalSeparacionIndemnizacion(), p.TotalJubilacionPensionRetiro(), p.TotalGravado(),
        p.TotalExento()})
    c.O(v);
  const auto percepciones = p.Percepcion();
  for (int i = 0; i < percepciones.Count(); ++i) {
    const auto x = percepciones[i];
    for (const std::string& v : {x.TipoPercepcion(), x.Clave(), x.Concepto(), x.ImporteGravado(), x.ImporteExento()})
      c.O(v);
    // AccionesOTitulos and HorasExtra are read for every perception; empty values add nothing.
    c.O(x.AccionesOTitulos().ValorMercado());
    c.O(x.AccionesOTitulos().PrecioAlOtorgarse());
    const auto horas = x.HorasExtra();
    for (int k = 0; k < horas.Count(); ++k) {
      const auto h = horas[k];
      for (const std::string& v : {h.Dias(), h.TipoHoras(), h.HorasExtra_(), h.ImportePagado()}) c.O(v);
    }
  }
  // The pension and severance totals come after all perceptions, not inside any of them.
  const auto j = p.JubilacionPensionRetiro();
  for (const std::string& v : {j.TotalUnaExhibicion(), j.TotalParcialidad(), j.MontoDiario(), j.IngresoAcumulable(),
                               j.IngresoNoAcumulable()})
    c.O(v);
  const auto s = p.SeparacionIndemnizacion();
  for (const std::string& v : {s.TotalPagado(), s.NumAniosServicio(), s.UltimoSueldoMensOrd(), s.IngresoAcumulable(),
                               s.IngresoNoAcumulable()})
    c.O(v);
  const auto d = n.Deducciones();
  c.O(d.TotalOtrasDeducciones());
  c.O(d.TotalImpuestosRetenidos());
  // The deduction lines are written after the two deduction totals.
  for (int i = 0; i < d.Count(); ++i) {
    for (const std::string& v : {d[i].TipoDeduccion(), d[i].Clave(), d[i].Concepto(), d[i].Importe()}) c.O(v);
  }
  const auto otros = n.OtrosPagos();
  for (int i = 0; i < otros.Count(); ++i) {
    const auto o = otros[i];
    for (const std::string& v : {o.TipoOtroPago(), o.Clave(), o.Concepto(), o.Importe()}) c.O(v);
    // The subsidy and balance-compensation fields follow each other payment's own four fields,
    // before the next payment.
    c.O(o.SubsidioAlEmpleo().SubsidioCausado());
    const auto comp = o.CompensacionSaldosAFavor();
    c.O(comp.SaldoAFavor());
    c.O(comp.Anio());
    c.O(comp.RemanenteSalFav());
  }
  const auto inc = n.Incapacidades();
  for (int i = 0; i < inc.Count(); ++i) {
    c.O(inc[i].DiasIncapacidad());
    c.O(inc[i].TipoIncapacidad());
    c.O(inc[i].ImporteMonetario());
  }
}

void Detallista(Cadena& c, const detallista::TXMLdetallista& d) {
  c.O(d.documentStructureVersion());
  const auto refs = d.orderIdentification().referenceIdentification();
  // Reference identifications are required, so each one takes its place even when its text is
  // empty; the reference date that follows is optional.
  for (int i = 0; i < refs.Count(); ++i) c.R(refs[i].Text());
  c.O(d.orderIdentification().ReferenceDate().Text());
  c.R(d.buyer().gln().Text());
  c.R(d.seller().gln().Text());
  c.R(d.seller().alternatePartyIdentification().Text());
  c.R(d.totalAmount().Amount().Text());
  const auto cargos = d.TotalAllowanceCharge();
  // Two passes: every charge's service type first, then every amount. Charges A and B of 10 and 20
  // give "|A|B|10|20", not interleaved.
  for (int i = 0; i < cargos.Count(); ++i) c.O(cargos[i].specialServicesType().Text());
  for (int i = 0; i < cargos.Count(); ++i) c.O(cargos[i].Amount().Text());
}

void ImpuestosLocales(Cadena& c, const implocal::TXMLImpuestosLocales& il) {
  // Every field of the local taxes is required, including each retention and transfer line, so
  // empty values still keep their places.
  c.R(il.version());
  c.R(il.TotaldeRetenciones());
  c.R(il.TotaldeTraslados());
  const auto ret = il.RetencionesLocales();
  for (int i = 0; i < ret.Count(); ++i) {
    c.R(ret[i].ImpLocRetenido());
    c.R(ret[i].TasadeRetencion());
    c.R(ret[i].Importe());
  }
  const auto tras = il.TrasladosLocales();
  for (int i = 0; i < tras.Count(); ++i) {
    c.R(tras[i].ImpLocTrasladado());
    c.R(tras[i].TasadeTraslado());
    c.R(tras[i].Importe());
  }
}

void ComercioExterior(Cadena& c, const cce10::TXMLComercioExterior& e) {
  // Eleven header attributes in this order, all optional, before the issuer, receiver and
  // addressee.
  for (const std::string& v : {e.Version(), e.TipoOperacion(), e.ClaveDePedimento(), e.CertificadoOrigen(),
                               e.NumCertificadoOrigen(), e.NumeroExportadorConfiable(), e.Incoterm(), e.Subdivision(),
                               e.Observaciones(), e.TipoCambioUSD(), e.TotalUSD()})
    c.O(v);
  c.O(e.Emisor().Curp());
  c.O(e.Receptor().Curp());
  c.O(e.Receptor().NumRegIdTrib());
  const auto d = e.Destinatario();
  for (const std::string& v : {d.NumRegIdTrib(), d.Rfc(), d.Curp(), d.Nombre()}) c.O(v);
  const auto dom = d.Domicilio();
  for (const std::string& v : {dom.Calle(), dom.NumeroExterior(), dom.NumeroInterior(), dom.Colonia(), dom.Localidad(),
                               dom.Referencia(), dom.Municipio(), dom.Estado(), dom.Pais(), dom.CodigoPostal()})
    c.O(v);
  const auto mercancias = e.Mercancias();
  for (int i = 0; i < mercancias.Count(); ++i) {
    const auto m = mercancias[i];
    for (const std::string& v : {m.NoIdentificacion(), m.FraccionArancelaria(), m.CantidadAduana(), m.UnidadAduana(),
                                 m.ValorUnitarioAduana(), m.ValorDolares()})
      c.O(v);
    // Each goods line's own six fields come before its specific descriptions (Marca, Modelo,
    // SubModelo, NumeroSerie).
    for (int k = 0; k < m.Count(); ++k) {
      for (const std::string& v : {m[k].Marca(), m[k].Modelo(), m[k].SubModelo(), m[k].NumeroSerie()}) c.O(v);
    }
  }
}

// A seller or buyer of the notaries' complement: one person ("No" co-ownership) or each of
// the co-owners ("Si") with their share.
template <class Una, class Varios>
void PartesNotariales(Cadena& c, const std::string& copropiedad, const Una& una, const Varios& varios) {
  // The five identity fields of one person, each optional.
  const auto persona = [&](const auto& p) {
    for (const std::string& v : {p.Nombre(), p.ApellidoPaterno(), p.ApellidoMaterno(), p.RFC(), p.CURP()}) c.O(v);
  };
  c.O(copropiedad);
  // With any value other than "No" or "Si", only the co-ownership field itself is written, and no
  // person.
  if (copropiedad == "No") persona(una);
  if (copropiedad == "Si") {
    for (int i = 0; i < varios.Count(); ++i) {
      persona(varios[i]);
      c.O(varios[i].Porcentaje());
    }
  }
}

void Notarios(Cadena& c, const notarios::TXMLNotariosPublicos& n) {
  c.O(n.Version());
  // Properties, operation data, notary, seller, then buyer; seller and buyer go through
  // PartesNotariales.
  const auto inmuebles = n.DescInmuebles();
  for (int i = 0; i < inmuebles.Count(); ++i) {
    const auto x = inmuebles[i];
    for (const std::string& v : {x.TipoInmueble(), x.Calle(), x.NoExterior(), x.NoInterior(), x.Colonia(),
                                 x.Localidad(), x.Referencia(), x.Municipio(), x.Estado(), x.Pais(), x.CodigoPostal()})
      c.O(v);
  }
  const auto op = n.DatosOperacion();
  for (const std::string& v :
       {op.NumInstrumentoNotarial(), op.FechaInstNotarial(), op.MontoOperacion(), op.Subtotal(), op.IVA()})
    c.O(v);
  const auto notario = n.DatosNotario();
  for (const std::string& v : {notario.CURP(), notario.NumNotaria(), notario.EntidadFederativa(), notario.Adscripcion()})
    c.O(v);
  const auto enajenante = n.DatosEnajenante();
  PartesNotariales(c, enajenante.CoproSocConyugalE(), enajenante.DatosUnEnajenante(), enajenante.DatosEnajenantesCopSC());
  const auto adquiriente = n.DatosAdquiriente();
  PartesNotariales(c, adquiriente.CoproSocConyugalE(), adquiriente.DatosUnAdquiriente(),
                   adquiriente.DatosAdquirientesCopSC());
}

// One child of Complemento, by the name of its element: each complement the string knows is
// loaded into its object and read from there.  The stamp and anything else add nothing.
void Complemento(Cadena& c, TCFD& CFD, const xml::TXMLNode& hijo, std::string_view nombre) {
  // The tests are independent ifs against the complement name constants, so an element name
  // containing two constants is written once for each, and a name matching none adds nothing.
  if (Contiene(nombre, complemento::kPSGECFD)) {
    CFD.PSGECFD.Setpsgecfd(hijo.XML());
    const auto d = CFD.PSGECFD.Datos();
    c.O(d.nombre());
    c.O(d.rfc());
    c.O(d.noCertificado());
    c.O(d.fechaAutorizacion());
    c.O(d.noAutorizacion());
  }
  if (Contiene(nombre, complemento::kDetallista)) {
    CFD.Detallista.SetDetallista(hijo.XML());
    Detallista(c, CFD.Detallista.Datos());
  }
  if (Contiene(nombre, complemento::kImpLocal)) {
    CFD.ImpuestoLocal.SetImpLocal(hijo.XML());
    ImpuestosLocales(c, CFD.ImpuestoLocal.Datos());
  }
  if (Contiene(nombre, complemento::kDonatarias)) {
    CFD.Donatarias.SetDonatarias(hijo.XML());
    const auto d = CFD.Donatarias.Datos();
    const std::string version = d.version();
    c.R(version);
    c.R(d.noAutorizacion());
    c.R(d.fechaAutorizacion());
    // The legend is a required field only in version 1.1; any other version leaves it out
    // entirely.
    if (version == "1.1") c.R(d.leyenda());
  }
  if (Contiene(nombre, complemento::kDivisas)) {
    CFD.Divisas.SetDivisas(hijo.XML());
    c.R(CFD.Divisas.Datos().version());
    c.R(CFD.Divisas.Datos().tipoOperacion());
  }
  if (Contiene(nombre, complemento::kLeyendasFiscales)) {
    CFD.LeyendasFiscales.SetLeyendasFiscales(hijo.XML());
    const auto d = CFD.LeyendasFiscales.Datos();
    c.R(d.version());
    // Each legend gives its two optional references, then its required text.
    for (int i = 0; i < d.Count(); ++i) {
      c.O(d[i].disposicionFiscal());
      c.O(d[i].norma());
      c.R(d[i].textoLeyenda());
    }
  }
  if (Contiene(nombre, complemento::kNomina)) {
    CFD.Nomina.SetNomina(hijo.XML());
    Nomina(c, CFD.Nomina.Datos());
  }
  if (Contiene(nombre, complemento::kAerolineas)) {
    CFD.Aerolineas.SetAerolineas(hijo.XML());
    const auto d = CFD.Aerolineas.Datos();
    c.O(d.Version());
    c.O(d.TUA());
    const auto cargos = d.OtrosCargos();
    c.O(cargos.TotalCargos());
    for (int i = 0; i < cargos.Count(); ++i) {
      c.O(cargos[i].CodigoCargo());
      c.O(cargos[i].Importe());
    }
  }
  if (Contiene(nombre, complemento::kVehiculoUsado)) {
    CFD.VehiculoUsado.SetVehiculoUsado(hijo.XML());
    const auto d = CFD.VehiculoUsado.Datos();
    for (const std::string& v : {d.Version(), d.montoAdquisicion(), d.montoEnajenacion(), d.claveVehicular(), d.marca(),
                                 d.tipo(), d.modelo(), d.numeroMotor(), d.numeroSerie(), d.NIV(), d.valor()})
      c.O(v);
    // The used vehicle's customs entries come after its eleven attributes.
    for (int i = 0; i < d.Count(); ++i) {
      c.O(d[i].numero());
      c.O(d[i].fecha());
      c.O(d[i].aduana());
    }
  }
  if (Contiene(nombre, complemento::kINE)) {
    CFD.INE.SetINE(hijo.XML());
    const auto d = CFD.INE.Datos();
    for (const std::string& v : {d.Version(), d.TipoProceso(), d.TipoComite(), d.IdContabilidad()}) c.O(v);
    const auto entidades = d.Entidad();
    for (int i = 0; i < entidades.Count(); ++i) {
      const auto e = entidades[i];
      c.O(e.ClaveEntidad());
      c.O(e.Ambito());
      // Each entity's accounting ids follow its key and scope, before the next entity starts.
      for (int k = 0; k < e.Count(); ++k) c.O(e[k].IdContabilidad());
    }
  }
  if (Contiene(nombre, complemento::kComercioExterior10)) {
    CFD.ComercioExterior.SetComercioExterior(hijo.XML());
    ComercioExterior(c, CFD.ComercioExterior.Datos());
  }
  if (Contiene(nombre, complemento::kNotarios)) {
    CFD.Notarios.SetNotarios(hijo.XML());
    Notarios(c, CFD.Notarios.Datos());
  }
  if (Contiene(nombre, complemento::kSPC)) {
    CFD.SPC.SetSPC(hijo.XML());
    const auto d = CFD.SPC.Datos();
    c.O(d.Version());
    c.O(d.NumPerLicoAut());
    const auto i = d.Inmueble();
    for (const std::string& v : {i.Calle(), i.NoExterior(), i.NoInterior(), i.Colonia(), i.Localidad(), i.Referencia(),
                                 i.Municipio(), i.Estado(), i.CodigoPostal()})
      c.O(v);
  }
  if (Contiene(nombre, complemento::kCFDIRegistroFiscal)) {
    CFD.CFDIRegistroFiscal.SetCFDIRegistroFiscal(hijo.XML());
    c.O(CFD.CFDIRegistroFiscal.Datos().Version());
    c.O(CFD.CFDIRegistroFiscal.Datos().Folio());
  }
}

}  // namespace

std::string CadenaOriginalCFD(TCFD& CFD) {
  const TCFD::TVersion version = CFD.Esquema();
  // Only 2.0 and 2.2 are handled here; any other schema yields an empty string, not a Failure.
  if (version != TCFD::TVersion::cfdV20 && version != TCFD::TVersion::cfdV22) return {};
  // Version 2.2 adds nine voucher fields after total and the issuer's tax regimes. Two of the
  // added fields, metodoDePago and LugarExpedicion, are required.
  const bool v22 = version == TCFD::TVersion::cfdV22;

  // The bindings create what they are asked for and the document does not have: they read a
  // copy.
  xml::TXMLDocument copia;
  std::string motivo;
  // When the copy cannot be parsed, a Failure is raised with the parser's reason appended.
  if (!copia.LoadXML(CFD.Datos().XML(), &motivo)) {
    throw xml::Failure("the document could not be copied for its original string: " + motivo);
  }
  const cfdv2030::TXMLComprobante r = cfdv2030::GetComprobanteCFD(copia);

  Cadena c;
  c.O(r.version());
  c.O(r.serie());
  c.O(r.folio());
  c.O(r.fecha());
  // Read raw through Attribute, which neither creates nor parses, so an absent noAprobacion simply
  // drops out as an empty optional field.
  c.O(r.Attribute("noAprobacion").value_or(std::string()));
  c.O(r.anoAprobacion());
  c.O(r.tipoDeComprobante());
  // formaDePago is required in both versions: even empty, it still gives "| ".
  c.R(r.formaDePago());
  c.O(r.condicionesDePago());
  c.O(r.subTotal());
  c.O(r.descuento());
  c.O(r.total());
  if (v22) {
    c.R(r.metodoDePago());
    c.R(r.LugarExpedicion());
    c.O(r.NumCtaPago());
    c.O(r.TipoCambio());
    c.O(r.Moneda());
    c.O(r.FolioFiscalOrig());
    c.O(r.SerieFolioFiscalOrig());
    c.O(r.FechaFolioFiscalOrig());
    c.O(r.MontoFolioFiscalOrig());
  }

  const auto emisor = r.Emisor();
  c.O(emisor.rfc());
  c.O(emisor.nombre());
  Ubicacion(c, emisor.DomicilioFiscal());
  Ubicacion(c, emisor.ExpedidoEn());
  if (v22) {
    // Tax regimes exist only in 2.2; in 2.0 nothing is read here.
    const auto regimenes = emisor.RegimenFiscal();
    for (int i = 0; i < regimenes.Count(); ++i) c.O(regimenes[i].Regimen());
  }
  const auto receptor = r.Receptor();
  c.O(receptor.rfc());
  c.O(receptor.nombre());
  // Only the receiver's address makes the country required; both issuer addresses keep it
  // optional.
  Ubicacion(c, receptor.Domicilio(), /*paisRequerido=*/true);

  const auto conceptos = r.Conceptos();
  for (int i = 0; i < conceptos.Count(); ++i) Concepto(c, CFD, conceptos[i]);
  Impuestos(c, r.Impuestos());
  // Complement children are taken in document order, so their order in the string follows the
  // document rather than a fixed list.
  PorHijo(r.Complemento(), [&](const xml::TXMLNode& hijo, std::string_view nombre) {
    Complemento(c, CFD, hijo, nombre);
  });
  return std::move(c).Termina();
}

}  // namespace tz
