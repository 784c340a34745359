/*
 * Turns the XML document being printed into the rows the report engine pulls: concept, payroll and
 * payment row sources, plus prepared tables of taxes, payments and complement sections. The
 * element-based sources share FilasDeElementos, whose open() collects the elements and whose
 * Elemento() maps a row index to a node. In each source, columns() and row() must list values in
 * the same order. Concept texts come from TextoDelConcepto in a short form, where a missing
 * required attribute yields "null error", and a full detail form. The group classes register their
 * sources with the engine on construction and remove them on destruction, because the engine keeps
 * only pointers.
 */
#include "report/filas.h"

#include <span>

#include "report/complementos.h"

#include "report/nodos.h"
#include "report/textos.h"
#include "util/catalogo.h"
#include "util/importe.h"
#include "util/utf.h"

namespace tz {

using reporte::Atributo;
using reporte::Hijo;
using reporte::Hijos;

namespace {

// Every added line starts with this two-character break; the final trim in TextoDelConcepto erases
// exactly two characters on that basis.
constexpr const char* kCRLF = "\r\n";

// A short-text column; an empty fullName means the same as the name.
report::Column Texto(const char* name, int width, const char* fullName = "") {
  return report::Column{name, report::ColumnType::String, width, fullName, ""};
}

// A long-text column; its declared width is 1.
report::Column MemoCol(const char* name, int width) {
  return report::Column{name, report::ColumnType::Memo, width, "", ""};
}

// Reads the attributes a description needs by name; remembers when one is missing, which
// turns the whole description into "null error".
class Requeridos {
 public:
  // Returns the attribute, or an empty string when it is absent. A null node counts as absent too.
  // The flag is sticky: once set, it stays set for every later call.
  std::string operator()(const xml::TXMLNode& n, std::string_view name) {
    std::optional<std::string> v = n ? n.Attribute(name) : std::nullopt;
    if (!v) {
      falta_ = true;
      return {};
    }
    return std::move(*v);
  }
  bool falta() const { return falta_; }

 private:
  bool falta_ = false;
};

// A substring test, so a namespace prefix does not matter: "cfdi:Parte" contains "Parte".
bool Contiene(std::string_view texto, std::string_view palabra) {
  return texto.find(palabra) != std::string_view::npos;
}

// Writes one line per tax element of the group: title, catalog description of the tax, base,
// factor=rate and amount. A Base of "100.00" appears as "    Base: $100.00". An absent group adds
// nothing.
void ImpuestosDelConcepto(const xml::TXMLNode& grupo, std::string_view elemento,
                          std::string_view titulo, const Catalogo& catalogo, std::string& d) {
  for (const xml::TXMLNode& t : Hijos(grupo, elemento)) {
    d.append(kCRLF).append(titulo);
    d.append(DescripcionCatalogo(catalogo, "Impuesto", Atributo(t, "Impuesto")));
    d.append("    Base: $").append(Atributo(t, "Base"));
    d.append("    Tipo Factor: ").append(Atributo(t, "TipoFactor"));
    d.append("=").append(Atributo(t, "TasaOCuota"));
    d.append("    Importe: $").append(Atributo(t, "Importe"));
  }
}

// The lines of a concept complement (ComplementoConcepto), which every generation prints
// alike: its first child only.  The third-party complement is listed when `terceros`.
void LineasComplementoConcepto(const xml::TXMLNode& complemento, bool terceros, Requeridos& req, std::string& d) {
  // Only the first element child is examined; without one, nf is empty and no branch below
  // matches.
  const xml::TXMLNode f = reporte::PrimerElemento(complemento);
  const std::string_view nf = f ? std::string_view(f.dom().name()) : std::string_view();
  if (Contiene(nf, "iedu:instEducativas")) {
    d.append(kCRLF).append("Complemento Instituciones Educativas Privadas V").append(req(f, "version"));
    d.append(kCRLF).append("Alumno : ").append(req(f, "nombreAlumno"));
    d.append(kCRLF).append("CURP : ").append(req(f, "CURP"));
    d.append(kCRLF).append("Nivel Educativo : ").append(req(f, "nivelEducativo"));
    d.append(kCRLF).append("Autorizacion RVOE : ").append(req(f, "autRVOE"));
    d.append(kCRLF).append("RFC : ").append(req(f, "rfcPago"));
  }
  // The third-party complement is listed only on request; DescripcionConceptoCFD always passes
  // false.
  if (terceros && Contiene(nf, "terceros:PorCuentadeTerceros")) {
    d.append(kCRLF).append("Complemento Por Cuenta de Terceros V").append(req(f, "version"));
    d.append(kCRLF).append("RFC : ").append(req(f, "rfc"));
    d.append(kCRLF).append("Nombre : ").append(req(f, "nombre"));
  }
  if (Contiene(nf, "ventavehiculos:VentaVehiculos")) {
    d.append(kCRLF).append("Complemento Venta Vehiculos V").append(req(f, "version"));
    d.append(kCRLF).append("Clave Vehicular : ").append(req(f, "ClaveVehicular"));
    d.append(kCRLF).append("NIV : ").append(req(f, "Niv"));
  }
}

std::vector<xml::TXMLNode> ConceptosDe(const xml::TXMLNode& comprobante) {
  return Hijos(Hijo(comprobante, "Conceptos"), "Concepto");
}

// The description with what the concept carries.  `completa`: the text of the "Detalle"
// column, which leaves nothing out (see DetalleConcepto).
std::string TextoDelConcepto(const xml::TXMLNode& concepto, const Catalogo& catalogo, const ReglasConcepto& reglas,
                             bool completa) {
  // In the short form, an empty description returns at once without looking at the children. The
  // full form carries on, so the detail still lists what the concept holds.
  std::string d = Atributo(concepto, "Descripcion");
  if (d.empty() && !completa) return d;

  const xml::TXMLNode impuestos = Hijo(concepto, "Impuestos");
  ImpuestosDelConcepto(Hijo(impuestos, "Traslados"), "Traslado", "Impuesto Trasladado: ", catalogo, d);
  ImpuestosDelConcepto(Hijo(impuestos, "Retenciones"), "Retencion", "Impuesto Retenido: ", catalogo, d);

  Requeridos req;
  // Walks the raw element children in document order, so prefixed and unknown children are seen
  // too.
  for (pugi::xml_node c = concepto.dom().first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const xml::TXMLNode hijo(c, concepto.document());
    const std::string_view nombre = c.name();
    // Impuestos counts as known although nothing below prints it, because its lines were already
    // written by the two calls above.
    bool conocido = Contiene(nombre, "Impuestos");
    if (Contiene(nombre, "InformacionAduanera") || Contiene(nombre, "CuentaPredial") || Contiene(nombre, "Parte") ||
        Contiene(nombre, "ComplementoConcepto") || (reglas.ACuentaTerceros && Contiene(nombre, "ACuentaTerceros"))) {
      conocido = true;
    }
    // Only the full form prints unknown children, labelled from the local name ("ns:Foo" gives
    // "Foo"). The short form skips them, because no branch below matches. ACuentaTerceros is
    // unknown here when its rule is off.
    if (completa && !conocido) {
      // A child no rule knows, printed from its own names.
      const std::string_view local = nombre.substr(nombre.find(':') == std::string_view::npos ? 0 : nombre.find(':') + 1);
      d.append(TextoGenerico(hijo, Etiqueta(local)));
      continue;
    }
    if (Contiene(nombre, "InformacionAduanera")) {
      d.append(kCRLF).append("Numero de Pedimento Aduanal : ").append(Atributo(hijo, "NumeroPedimento"));
    }
    if (Contiene(nombre, "CuentaPredial")) {
      d.append(kCRLF).append("Predial Numero: ");
      // With the rule on, a missing Numero goes through req and turns the short text into "null
      // error"; with it off, a missing Numero prints empty.
      d.append(reglas.PredialSinNumeroEsError ? req(hijo, "Numero") : Atributo(hijo, "Numero"));
    }
    if (Contiene(nombre, "Parte")) {
      // The header line is written once per text, detected by searching the text built so far; a
      // second Parte adds only its data line.
      if (!Contiene(d, "ClaveProdServ | NumID")) {
        d.append(kCRLF).append("ClaveProdServ | NumID | Cantidad | Unidad | Descr | P.U. | Importe");
      }
      d.append(kCRLF).append(Atributo(hijo, "ClaveProdServ"));
      d.append(" | ").append(Atributo(hijo, "NoIdentificacion"));
      d.append(" | ").append(Atributo(hijo, "Cantidad"));
      d.append(" | ").append(Atributo(hijo, "Unidad"));
      d.append(" | ").append(Atributo(hijo, "Descripcion"));
      d.append(" | ").append(Atributo(hijo, "ValorUnitario"));
      d.append(" | ").append(Atributo(hijo, "Importe"));
      // Customs entries nested inside a part follow its line.
      for (const xml::TXMLNode& ia : Hijos(hijo, "InformacionAduanera")) {
        d.append(kCRLF).append("Numero de Pedimento Aduanal :").append(Atributo(ia, "NumeroPedimento"));
      }
    }
    if (reglas.ACuentaTerceros && Contiene(nombre, "ACuentaTerceros")) {
      d.append(kCRLF).append("A cuenta de terceros");
      // All four attributes are required: any one missing turns the short text into "null error".
      d.append(kCRLF).append("RFC : ").append(req(hijo, "RfcACuentaTerceros"));
      d.append(kCRLF).append("Nombre : ").append(req(hijo, "NombreACuentaTerceros"));
      d.append(kCRLF).append("Regimen Fiscal : ").append(req(hijo, "RegimenFiscalACuentaTerceros"));
      d.append(kCRLF).append("Domicilio Fiscal : ").append(req(hijo, "DomicilioFiscalACuentaTerceros"));
    }
    // The full form lists every element child of the complement generically. The short form lists
    // only the first child, through LineasComplementoConcepto.
    if (Contiene(nombre, "ComplementoConcepto") && completa) {
      // Every complement it holds, not only the first.
      for (pugi::xml_node f = c.first_child(); f; f = f.next_sibling()) {
        if (f.type() != pugi::node_element) continue;
        const xml::TXMLNode fn(f, concepto.document());
        d.append(TextoGenerico(fn, TituloDeComplemento(fn)));
      }
    } else if (Contiene(nombre, "ComplementoConcepto")) {
      LineasComplementoConcepto(hijo, reglas.PorCuentaDeTerceros, req, d);
    }
  }
  // Only the short form reports missing attributes; the full form keeps whatever was built.
  if (req.falta() && !completa) return "null error";
  // Under an empty description the first line is what the concept carries.
  if (completa && d.rfind(kCRLF, 0) == 0) d.erase(0, 2);
  return d;
}


}  // namespace

std::string DescripcionConcepto(const xml::TXMLNode& concepto, const Catalogo& catalogo,
                                const ReglasConcepto& reglas) {
  return TextoDelConcepto(concepto, catalogo, reglas, false);
}

std::string DetalleConcepto(const xml::TXMLNode& concepto, const Catalogo& catalogo, const ReglasConcepto& reglas) {
  return TextoDelConcepto(concepto, catalogo, reglas, true);
}

// The older format with lowercase attribute names. An empty description returns at once, and the
// parts header is written once, guarded by the partes flag.
std::string DescripcionConceptoCFD(const xml::TXMLNode& concepto) {
  std::string d = Atributo(concepto, "descripcion");
  if (d.empty()) return d;
  Requeridos req;
  bool partes = false;
  for (pugi::xml_node c = concepto.dom().first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const xml::TXMLNode hijo(c, concepto.document());
    const std::string_view nombre = c.name();
    if (Contiene(nombre, "InformacionAduanera")) {
      d.append(kCRLF).append("Aduana: ").append(Atributo(hijo, "aduana"));
      d.append(" Numero: ").append(Atributo(hijo, "numero"));
      d.append(" Fecha: ").append(Atributo(hijo, "fecha"));
    }
    if (Contiene(nombre, "CuentaPredial")) d.append(kCRLF).append("Predial Numero: ").append(Atributo(hijo, "numero"));
    if (Contiene(nombre, "Parte")) {
      if (!partes) d.append(kCRLF).append("Cantidad | Unidad | NumID | Descr | P.U. | Importe");
      partes = true;
      d.append(kCRLF).append(Atributo(hijo, "cantidad"));
      for (const char* a : {"unidad", "noIdentificacion", "descripcion", "valorUnitario", "importe"}) {
        d.append(" | ").append(Atributo(hijo, a));
      }
    }
    // Never lists the third-party complement, and its required attributes are the only ones that
    // can yield "null error" here.
    if (Contiene(nombre, "ComplementoConcepto")) LineasComplementoConcepto(hijo, false, req, d);
  }
  if (req.falta()) return "null error";
  return d;
}

// Truncates to kLimiteMemo UTF-16 code units. If the cut ends on a high surrogate, that unit is
// dropped as well, so the result can be one unit shorter than the limit.
std::u16string Memo(std::string_view text) {
  std::u16string u = toUtf16(text);
  if (u.size() > kLimiteMemo) {
    u.resize(kLimiteMemo);
    // Half a surrogate pair would print as a replacement character.
    if (u.back() >= 0xD800 && u.back() <= 0xDBFF) u.pop_back();
  }
  return u;
}

std::u16string MemoDeDescripcion(std::string_view descripcion) {
  // Replaces in this order: "--" with a line break, then the literal two-character sequences
  // backslash-n and backslash-t with a line break and a tab. For example, "a--b\tc" becomes "a", a
  // break, "b", a tab, "c".
  std::string d = reporte::ReemplazaSinDistinguir(descripcion, "--", "\n");
  d = reporte::ReemplazaSinDistinguir(d, "\\n", "\n");
  d = reporte::ReemplazaSinDistinguir(d, "\\t", "\t");
  return Memo(d);
}

// ---------------------------------------------------------------------------------------

int FilasDeElementos::open() {
  // Re-reads the elements on every call, so each band that opens the source sees the current
  // document; the count is the number of rows.
  filas_ = Elementos();
  abierto_ = true;
  return static_cast<int>(filas_.size());
}

xml::TXMLNode FilasDeElementos::Elemento(int index) {
  // A row requested before open() triggers it. An index out of range yields a null node, which the
  // row methods guard before building memo text.
  if (!abierto_) open();
  if (index < 0 || static_cast<std::size_t>(index) >= filas_.size()) return {};
  return filas_[static_cast<std::size_t>(index)];
}

// Concepts --------------------------------------------------------------------------------

std::vector<xml::TXMLNode> FilasConceptos::Elementos() const { return ConceptosDe(documento_.Comprobante); }

// The order must match row(). ObjetoImp is added only under the same rule that row() checks, and
// the two memos are Descripcion and Detalle.
std::vector<report::Column> FilasConceptos::columns() {
  std::vector<report::Column> c = {
      Texto("ClaveProdServ", 16), Texto("NoIdentificacion", 21), Texto("Cantidad", 16),
      Texto("ClaveUnidad", 16),   Texto("Unidad", 16, "unidad"), MemoCol("Descripcion", 1),
      Texto("ValorUnitario", 16), Texto("Importe", 16),          Texto("Descuento", 16)};
  if (reglas_.ColumnaObjetoImp) c.push_back(Texto("ObjetoImp", 16));
  c.push_back(MemoCol("Detalle", 1));
  return c;
}

// If the two ColumnaObjetoImp checks disagreed, every value after Descuento would land in the
// wrong column.
void FilasConceptos::row(int index, report::RowWriter& out) {
  const xml::TXMLNode c = Elemento(index);
  out.writeString(Atributo(c, "ClaveProdServ"));
  out.writeString(Atributo(c, "NoIdentificacion"));
  out.writeString(Atributo(c, "Cantidad"));
  out.writeString(Atributo(c, "ClaveUnidad"));
  out.writeString(Atributo(c, "Unidad"));
  // The short description, with its separators turned into breaks and cut to the memo limit.
  out.writeMemo(c ? MemoDeDescripcion(DescripcionConcepto(c, catalogo_, reglas_)) : std::u16string());
  out.writeString(Atributo(c, "ValorUnitario"));
  out.writeString(Atributo(c, "Importe"));
  out.writeString(Atributo(c, "Descuento"));
  if (reglas_.ColumnaObjetoImp) out.writeString(Atributo(c, "ObjetoImp"));
  out.writeMemo(c ? MemoDeDescripcion(DetalleConcepto(c, catalogo_, reglas_)) : std::u16string());
}

std::vector<xml::TXMLNode> FilasConceptosCFD::Elementos() const { return ConceptosDe(documento_.Comprobante); }

// Six columns, in the order row() writes them.
std::vector<report::Column> FilasConceptosCFD::columns() {
  return {Texto("cantidad", 16),      Texto("unidad", 16),        Texto("noIdentificacion", 21),
          MemoCol("descripcion", 1), Texto("valorunitario", 16), Texto("importe", 16)};
}

void FilasConceptosCFD::row(int index, report::RowWriter& out) {
  const xml::TXMLNode c = Elemento(index);
  out.writeString(Atributo(c, "cantidad"));
  out.writeString(Atributo(c, "unidad"));
  out.writeString(Atributo(c, "noIdentificacion"));
  out.writeMemo(c ? MemoDeDescripcion(DescripcionConceptoCFD(c)) : std::u16string());
  out.writeString(Atributo(c, "valorUnitario"));
  out.writeString(Atributo(c, "importe"));
}

// Payroll ---------------------------------------------------------------------------------

std::vector<xml::TXMLNode> FilasPercepciones::Elementos() const {
  return Hijos(Hijo(documento_.Nomina, "Percepciones"), "Percepcion");
}

std::vector<report::Column> FilasPercepciones::columns() {
  return {Texto("TipoPercepcion", 16), Texto("Clave", 16), Texto("Concepto", 50),
          Texto("ImporteGravado", 16), Texto("ImporteExento", 16)};
}

// The concept text grows with a stock-options block, only when ValorMercado is non-empty, and with
// one overtime block per HorasExtra child. It stays a String column.
void FilasPercepciones::row(int index, report::RowWriter& out) {
  const xml::TXMLNode p = Elemento(index);
  std::string concepto = Atributo(p, "Concepto");
  const xml::TXMLNode acciones = Hijo(p, "AccionesOTitulos");
  if (!Atributo(acciones, "ValorMercado").empty()) {
    concepto.append(kCRLF).append("ACCIONES O TITULOS");
    // Amounts go through FormatoMonedaTexto; plain counts such as Dias are printed as written.
    concepto.append(kCRLF).append("Valor de Mercado : ").append(FormatoMonedaTexto(Atributo(acciones, "ValorMercado")));
    concepto.append(kCRLF).append("Precio al Otorgarse : ").append(FormatoMonedaTexto(Atributo(acciones, "PrecioAlOtorgarse")));
  }
  for (const xml::TXMLNode& h : Hijos(p, "HorasExtra")) {
    concepto.append(kCRLF).append("HORAS EXTRA");
    concepto.append(kCRLF).append("Dias : ").append(Atributo(h, "Dias"));
    concepto.append("\t\t").append("Tipo : ").append(Atributo(h, "TipoHoras"));
    concepto.append(kCRLF).append("Horas Extra : ").append(Atributo(h, "HorasExtra"));
    concepto.append("\t").append("Importe Pagado : ").append(FormatoMonedaTexto(Atributo(h, "ImportePagado")));
  }
  out.writeString(Atributo(p, "TipoPercepcion"));
  out.writeString(Atributo(p, "Clave"));
  out.writeString(concepto);
  out.writeString(Atributo(p, "ImporteGravado"));
  out.writeString(Atributo(p, "ImporteExento"));
}

std::vector<xml::TXMLNode> FilasDeducciones::Elementos() const {
  return Hijos(Hijo(documento_.Nomina, "Deducciones"), "Deduccion");
}

std::vector<report::Column> FilasDeducciones::columns() {
  return {Texto("TipoDeduccion", 16), Texto("Clave", 16), Texto("Concepto", 50), Texto("Importe", 16)};
}

void FilasDeducciones::row(int index, report::RowWriter& out) {
  const xml::TXMLNode d = Elemento(index);
  out.writeString(Atributo(d, "TipoDeduccion"));
  out.writeString(Atributo(d, "Clave"));
  out.writeString(Atributo(d, "Concepto"));
  out.writeString(Atributo(d, "Importe"));
}

std::vector<xml::TXMLNode> FilasIncapacidades::Elementos() const {
  return Hijos(Hijo(documento_.Nomina, "Incapacidades"), "Incapacidad");
}

std::vector<report::Column> FilasIncapacidades::columns() {
  return {Texto("DiasIncapacidad", 16), Texto("TipoIncapacidad", 16), Texto("ImporteMonetario", 16)};
}

void FilasIncapacidades::row(int index, report::RowWriter& out) {
  const xml::TXMLNode i = Elemento(index);
  out.writeString(Atributo(i, "DiasIncapacidad"));
  // The column holds the catalog description of the type, not its code.
  out.writeString(DescripcionCatalogo(catalogo_, "TipoIncapacidad", Atributo(i, "TipoIncapacidad")));
  out.writeString(Atributo(i, "ImporteMonetario"));
}

std::vector<xml::TXMLNode> FilasOtrosPagos::Elementos() const {
  return Hijos(Hijo(documento_.Nomina, "OtrosPagos"), "OtroPago");
}

std::vector<report::Column> FilasOtrosPagos::columns() {
  return {Texto("TipoOtroPago", 16), Texto("Clave", 16), Texto("Concepto", 50), Texto("Importe", 16)};
}

void FilasOtrosPagos::row(int index, report::RowWriter& out) {
  const xml::TXMLNode o = Elemento(index);
  std::string concepto = Atributo(o, "Concepto");
  // Each block is added only when its child exists.
  if (const xml::TXMLNode s = Hijo(o, "SubsidioAlEmpleo")) {
    concepto.append(kCRLF).append("Subsidio Al Empleo Causado :").append(FormatoMonedaTexto(Atributo(s, "SubsidioCausado")));
  }
  if (const xml::TXMLNode c = Hijo(o, "CompensacionSaldosAFavor")) {
    concepto.append(kCRLF).append("Compensacion Saldos A Favor");
    concepto.append(kCRLF).append("Saldo A Favor : ").append(FormatoMonedaTexto(Atributo(c, "SaldoAFavor")));
    concepto.append(kCRLF).append("Año : ").append(Atributo(c, "Año"));
    concepto.append(kCRLF).append("Remanente Saldo a Favor : ").append(FormatoMonedaTexto(Atributo(c, "RemanenteSalFav")));
  }
  out.writeString(Atributo(o, "TipoOtroPago"));
  out.writeString(Atributo(o, "Clave"));
  out.writeString(concepto);
  out.writeString(Atributo(o, "Importe"));
}

// Registers after the member initialisers have run, so the pointers refer to constructed sources.
// The engine keeps these pointers without owning them, so this object must outlive every run that
// prints them.
FilasDeNomina::FilasDeNomina(const DocumentoEnImpresion& documento, const Catalogo& catalogo, report::Engine& engine,
                             const Nombres& nombres)
    : engine_(engine),
      nombres_(nombres),
      percepciones_(documento, catalogo),
      deducciones_(documento, catalogo),
      incapacidades_(documento, catalogo),
      otrosPagos_(documento, catalogo) {
  engine_.registerRowSource(std::string(nombres_.Percepciones), &percepciones_);
  engine_.registerRowSource(std::string(nombres_.Deducciones), &deducciones_);
  engine_.registerRowSource(std::string(nombres_.Incapacidades), &incapacidades_);
  engine_.registerRowSource(std::string(nombres_.OtrosPagos), &otrosPagos_);
}

// Removes the same four names by registering nullptr, so the engine holds no pointer to the
// destroyed members.
FilasDeNomina::~FilasDeNomina() {
  for (std::string_view n : {nombres_.Percepciones, nombres_.Deducciones, nombres_.Incapacidades, nombres_.OtrosPagos}) {
    engine_.registerRowSource(std::string(n), nullptr);
  }
}

// Forwards Olvida to each of the four sources.
void FilasDeNomina::Olvida() {
  percepciones_.Olvida();
  deducciones_.Olvida();
  incapacidades_.Olvida();
  otrosPagos_.Olvida();
}

// Payments --------------------------------------------------------------------------------

std::string ImpuestosDelDocumento20(const Catalogo& catalogo, const xml::TXMLNode& d) {
  // Retentions come first, then transfers, one line each ending in a break. The result is empty
  // when the document has no taxes; FilasDePagos trims the leading breaks.
  std::string impuestos;
  const xml::TXMLNode imp = Hijo(d, "ImpuestosDR");
  for (const xml::TXMLNode& r : Hijos(Hijo(imp, "RetencionesDR"), "RetencionDR")) {
    impuestos.append(" Impuesto Retenido >> Base: ").append(FormatoMonedaTexto(Atributo(r, "BaseDR")));
    impuestos.append("   Impuesto: ").append(DescripcionCatalogo(catalogo, "Impuesto", Atributo(r, "ImpuestoDR")));
    impuestos.append("   Tipo Factor: ").append(Atributo(r, "TipoFactorDR"));
    impuestos.append("   Tasa O Cuota: ").append(Atributo(r, "TasaOCuotaDR"));
    impuestos.append("   Importe: ").append(FormatoMonedaTexto(Atributo(r, "ImporteDR"))).append(kCRLF);
  }
  for (const xml::TXMLNode& t : Hijos(Hijo(imp, "TrasladosDR"), "TrasladoDR")) {
    impuestos.append(" Impuesto Trasladado >> Base: ").append(FormatoMonedaTexto(Atributo(t, "BaseDR")));
    impuestos.append("   Impuesto: ").append(DescripcionCatalogo(catalogo, "Impuesto", Atributo(t, "ImpuestoDR")));
    impuestos.append("   Tipo Factor: ").append(Atributo(t, "TipoFactorDR"));
    impuestos.append("   Tasa O Cuota: ").append(Atributo(t, "TasaOCuotaDR"));
    impuestos.append("   Importe: ").append(FormatoMonedaTexto(Atributo(t, "ImporteDR"))).append(kCRLF);
  }
  return impuestos;
}

std::vector<xml::TXMLNode> FilasPagos20::Elementos() const {
  return Hijos(Hijo(documento_.Pagos, "Pago"), "DoctoRelacionado");
}

std::vector<report::Column> FilasPagos20::columns() {
  return {Texto("IdDocumento", 50),    Texto("Serie", 15),          Texto("Folio", 15),
          Texto("MonedaDR", 5),        Texto("EquivalenciaDR", 15), Texto("NumParcialidad", 5),
          Texto("ImpSaldoAnt", 15),    Texto("ImpPagado", 15),      Texto("ImpSaldoInsoluto", 15),
          Texto("ObjetoImpDR", 5),     MemoCol("Impuestos", 1)};
}

void FilasPagos20::row(int index, report::RowWriter& out) {
  const xml::TXMLNode d = Elemento(index);
  // Built before any value is written; the memo passes through Memo for the length limit.
  const std::string impuestos = ImpuestosDelDocumento20(catalogo_, d);
  out.writeString(Atributo(d, "IdDocumento"));
  out.writeString(Atributo(d, "Serie"));
  out.writeString(Atributo(d, "Folio"));
  out.writeString(Atributo(d, "MonedaDR"));
  out.writeString(Atributo(d, "EquivalenciaDR"));
  out.writeString(Atributo(d, "NumParcialidad"));
  out.writeString(FormatoMonedaTexto(Atributo(d, "ImpSaldoAnt")));
  out.writeString(FormatoMonedaTexto(Atributo(d, "ImpPagado")));
  out.writeString(FormatoMonedaTexto(Atributo(d, "ImpSaldoInsoluto")));
  out.writeString(Atributo(d, "ObjetoImpDR"));
  out.writeMemo(Memo(impuestos));
}

// The same related documents as the 2.0 source, with a different set of columns.
std::vector<xml::TXMLNode> FilasPagos10::Elementos() const {
  return Hijos(Hijo(documento_.Pagos, "Pago"), "DoctoRelacionado");
}

namespace {
// Every column is the attribute of its name, as written.
constexpr std::pair<const char*, int> kColumnasPagos10[] = {
    {"IdDocumento", 50}, {"Serie", 15},         {"Folio", 15},       {"MonedaDR", 5},
    {"TipoCambioDR", 15}, {"MetodoDePagoDR", 5}, {"NumParcialidad", 5}, {"ImpSaldoAnt", 15},
    {"ImpPagado", 15},   {"ImpSaldoInsoluto", 15}};
}  // namespace

// Columns and values are both driven by kColumnasPagos10, so they cannot drift apart.
std::vector<report::Column> FilasPagos10::columns() {
  std::vector<report::Column> c;
  for (const auto& [nombre, ancho] : kColumnasPagos10) c.push_back(Texto(nombre, ancho));
  return c;
}

void FilasPagos10::row(int index, report::RowWriter& out) {
  const xml::TXMLNode d = Elemento(index);
  // Each value is the attribute named like its column.
  for (const auto& columna : kColumnasPagos10) out.writeString(Atributo(d, columna.first));
}

// Prepared rows ------------------------------------------------------------------------------

FilasDeTodaGeneracion::FilasDeTodaGeneracion(report::Engine& engine) : engine_(engine) {
  // Registers the three prepared tables under fixed connection names; the destructor undoes this.
  engine_.registerRowSource(kConexionImpuestos, &Impuestos);
  engine_.registerRowSource(kConexionPagos, &Pagos);
  engine_.registerRowSource(kConexionComplementos, &Complementos);
}

FilasDeTodaGeneracion::~FilasDeTodaGeneracion() {
  // Unregisters with nullptr before the members are destroyed.
  for (const char* n : {kConexionImpuestos, kConexionPagos, kConexionComplementos})
    engine_.registerRowSource(n, nullptr);
}

void FilasDeTodaGeneracion::Olvida() {
  for (FilasPreparadas* f : {&Impuestos, &Pagos, &Complementos}) f->Olvida();
}

void FilasPreparadas::row(int index, report::RowWriter& out) {
  // An index out of range, or a row shorter than the columns, writes empty values. One value is
  // still written per column, so the row stays aligned.
  const bool dentro = index >= 0 && static_cast<std::size_t>(index) < filas_.size();
  for (std::size_t i = 0; i < columnas_.size(); ++i) {
    // Declared inside the loop so that the reference v always binds to a live object.
    const std::string vacio;
    const std::string& v = dentro && i < filas_[static_cast<std::size_t>(index)].size()
                               ? filas_[static_cast<std::size_t>(index)][i]
                               : vacio;
    if (columnas_[i].type == report::ColumnType::Memo) {
      // Memo columns are cut to the memo limit, like the element-based sources.
      out.writeMemo(Memo(v));
    } else {
      out.writeString(v);
    }
  }
}

namespace {

// The last `memos` names become memo columns of width 1 and the rest text columns of width 20.
// With 5 names and memos = 2, indices 3 and 4 are memos, since i + 2 >= 5.
std::vector<report::Column> Columnas(std::span<const std::string_view> nombres, std::size_t memos = 0) {
  std::vector<report::Column> c;
  for (std::size_t i = 0; i < nombres.size(); ++i) {
    const std::string n(nombres[i]);
    c.push_back(i + memos >= nombres.size() ? MemoCol(n.c_str(), 1) : Texto(n.c_str(), 20));
  }
  return c;
}

constexpr std::size_t kNumColumnasPagos = std::size(kColumnasPagos);
// The layout is the payment columns, then the document columns, then two trailing slots: document
// taxes (second to last) and payment taxes (last).
static_assert(kColumnasDelPago + kColumnasDelDocumento + 2 == kNumColumnasPagos);

std::string SinSaltosAlPrincipio(std::string t) {
  // Strips only leading CR and LF; a text made only of breaks becomes empty.
  const std::size_t i = t.find_first_not_of("\r\n");
  return i == std::string::npos ? std::string() : t.substr(i);
}

}  // namespace

std::vector<report::Column> ColumnasImpuestos() { return Columnas(kColumnasImpuestos); }

// The two memo columns are the two tax slots at the end.
std::vector<report::Column> ColumnasPagos() { return Columnas(kColumnasPagos, 2); }

// For each Pago, the table gets a payment row, then one row per related document, then a row
// holding only the payment's taxes when there are any. Every row has kNumColumnasPagos cells, and
// cells outside a row's own block stay empty. A Pago with three documents and taxes gives five
// rows.
std::vector<std::vector<std::string>> FilasDePagos(const xml::TXMLNode& pagos, const Catalogo& catalogo) {
  std::vector<std::vector<std::string>> filas;
  int k = 0;
  for (const xml::TXMLNode& p : Hijos(pagos, "Pago")) {
    const std::vector<xml::TXMLNode> documentos = Hijos(p, "DoctoRelacionado");
    std::vector<std::string> fila(kNumColumnasPagos);
    fila[0] = std::to_string(++k);
    // Stops before the last payment column, which holds the document count when there are
    // documents.
    for (std::size_t i = 1; i + 1 < kColumnasDelPago; ++i) fila[i] = Atributo(p, kColumnasPagos[i]);
    // Replaces whatever the loop read into column 2 with the catalog description of FormaDePagoP.
    fila[2] = DescripcionCatalogo(catalogo, "FormaPago", Atributo(p, "FormaDePagoP"));
    if (!documentos.empty()) fila[kColumnasDelPago - 1] = std::to_string(documentos.size());
    filas.push_back(std::move(fila));

    int j = 0;
    for (const xml::TXMLNode& d : documentos) {
      std::vector<std::string> doc(kNumColumnasPagos);
      const std::size_t b = kColumnasDelPago;
      // Document numbers restart at 1 for each payment, while k numbers the payments across the
      // whole list.
      doc[b] = std::to_string(++j);
      for (std::size_t i = 1; i < kColumnasDelDocumento; ++i) doc[b + i] = Atributo(d, kColumnasPagos[b + i]);
      // Replaces the raw attribute read into this cell with the catalog description of the payment
      // method.
      doc[b + 7] = DescripcionCatalogo(catalogo, "MetodoPago", Atributo(d, "MetodoDePagoDR"));
      // The document's taxes go in the second-to-last column, without leading breaks.
      doc[kNumColumnasPagos - 2] = SinSaltosAlPrincipio(ImpuestosDelDocumento20(catalogo, d));
      filas.push_back(std::move(doc));
    }

    // Pagos 2.0 names the payment's taxes ImpuestosP, Pagos 1.0 Impuestos.
    std::string impuestos = ImpuestosDelPago20(catalogo, p) + ImpuestosDelPago10(p);
    // Trimmed so that a text consisting only of breaks adds no row.
    impuestos = SinSaltosAlPrincipio(std::move(impuestos));
    if (!impuestos.empty()) {
      std::vector<std::string> fila(kNumColumnasPagos);
      fila.back() = std::move(impuestos);
      filas.push_back(std::move(fila));
    }
  }
  return filas;
}

std::vector<report::Column> ColumnasComplementos() { return Columnas(kColumnasComplementos); }

// One row per section. Cells 0 and 1 hold section and subsection, and cells 2 to 7 hold up to
// three name/value pairs; later pairs are dropped. Cell 8 marks a single field whose name and
// value together exceed kCampoLargo. Cell 9 marks a header row. Cell 10 or 11 tells up to four
// cells from more. The cells themselves start at 12, at most kColumnasDeTabla of them; six cells
// set cell 11.
std::vector<std::vector<std::string>> FilasDeSecciones(const std::vector<FilaDeSeccion>& secciones) {
  std::vector<std::vector<std::string>> filas;
  filas.reserve(secciones.size());
  for (const FilaDeSeccion& f : secciones) {
    std::vector<std::string> fila(std::size(kColumnasComplementos));
    fila[0] = f.Seccion;
    fila[1] = f.Subseccion;
    for (std::size_t i = 0; i < f.Campos.size() && i < 3; ++i) {
      fila[2 + 2 * i] = f.Campos[i].first;
      fila[3 + 2 * i] = f.Campos[i].second;
    }
    if (f.Campos.size() == 1 && f.Campos[0].first.size() + f.Campos[0].second.size() > kCampoLargo) fila[8] = "1";
    if (!f.Celdas.empty()) {
      if (f.Encabezado) fila[9] = "1";
      fila[f.Celdas.size() <= 4 ? 10 : 11] = "1";
      for (std::size_t i = 0; i < f.Celdas.size() && i < kColumnasDeTabla; ++i) fila[12 + i] = f.Celdas[i];
    }
    filas.push_back(std::move(fila));
  }
  return filas;
}

std::vector<FilaDeSeccion> SeccionesDeComplementos(const xml::TXMLNode& complemento,
                                                   std::span<const std::string_view> propios) {
  std::vector<FilaDeSeccion> todas;
  // A null complement yields an empty node, so the loop does not run. Each element child
  // contributes its sections in document order, marked by ImpresoAparte against `propios`.
  for (pugi::xml_node c = complemento ? complemento.dom().first_child() : pugi::xml_node(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const xml::TXMLNode raiz(c, complemento.document());
    std::vector<FilaDeSeccion> s = SeccionGenerica(raiz, TituloDeComplemento(raiz), ImpresoAparte(raiz, propios));
    for (FilaDeSeccion& f : s) todas.push_back(std::move(f));
  }
  return todas;
}

}  // namespace tz
