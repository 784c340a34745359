#pragma once
// What the complements of a document add to its printout besides the stamp and the Carta
// Porte: the summary text of the smaller complements (printed as "Complemento"), the
// local-tax rows that continue the numbered tax parameters, the payroll and payment
// parameters, and the payroll summary perceptions.  Every generation prints the first five
// summary blocks and the payroll alike.
//
// Every function reads the complement's root element as it is (nothing is created in the
// caller's documents), except AgregaResumenPercepciones, whose whole point is to add rows.
#include <string>
#include <vector>

#include "binding/xml_node.h"
#include "report/engine.h"

namespace tz {

class Catalogo;

// The tax lines of a printout, numbered from 0 without gaps: each sets the parameters
// Impuesto<n>, Tasa<n> and Importe<n> and is kept as a row of the tax row source, so that a
// template can print any number of them.
class TablaDeImpuestos {
 public:
  explicit TablaDeImpuestos(report::Engine& engine) : engine_(engine) {}
  void Agrega(const std::string& impuesto, const std::string& tasa, const std::string& importe);
  // The rows so far: impuesto, tasa, importe.
  const std::vector<std::vector<std::string>>& Filas() const { return filas_; }

 private:
  report::Engine& engine_;
  std::vector<std::vector<std::string>> filas_;
};

// What the printout reads of the complements every generation prints alike.  Each is asked
// once per run: asking again reloads a complement object, which would drop the payroll
// summary rows added to it.  Null nodes: the document does not carry the complement.
struct ComplementosComunes {
  xml::TXMLNode Timbre, PSGECFD, ImpLocal, Donatarias, Divisas, LeyendasFiscales, Nomina;
  bool Detallista = false;
  bool Addenda = false;
};

// Asks a loaded document (TCFD, TCFD33, TCFD40) for those complements.
template <class Documento>
void BuscaComplementosComunes(Documento& CFD, ComplementosComunes& c) {
  if (CFD.TieneTimbre()) c.Timbre = CFD.Timbre.Datos();
  c.Detallista = CFD.TieneDetallista();
  c.Addenda = CFD.TieneAddenda();
  if (CFD.TienePSGECFD()) c.PSGECFD = CFD.PSGECFD.Datos();
  if (CFD.TieneImpLocal()) c.ImpLocal = CFD.ImpuestoLocal.Datos();
  if (CFD.TieneDonatarias()) c.Donatarias = CFD.Donatarias.Datos();
  if (CFD.TieneDivisas()) c.Divisas = CFD.Divisas.Datos();
  if (CFD.TieneLeyendasFiscales()) c.LeyendasFiscales = CFD.LeyendasFiscales.Datos();
  if (CFD.TieneNomina()) c.Nomina = CFD.Nomina.Datos();
}

// The summary blocks of the providers, local taxes, donees, foreign currency and fiscal
// legends, in this order, appended to `T`; the local taxes also add their lines to
// `impuestos`, after the federal ones.
void ResumenDeComplementos(TablaDeImpuestos& impuestos, const ComplementosComunes& comp, std::string& T);

// The used vehicle's block (3.3 and 4.0), appended to `T`.
void ResumenVehiculoUsado(const xml::TXMLNode& vehiculo, std::string& T);

// The payroll parameters of a Nomina 1.2 root.
void ParametrosNomina(report::Engine& engine, const Catalogo& catalogo, const xml::TXMLNode& nomina);

// Appends to the payroll's Percepciones one Percepcion (only Concepto set) summing up its
// JubilacionPensionRetiro block and one for its SeparacionIndemnizacion block, when they
// are there, so that the perception rows print them after the document's own.
void AgregaResumenPercepciones(const xml::TXMLNode& nomina);

// The tax text of one Pago of Pagos 2.0 (its ImpuestosP), as "ImpuestosP" prints it.
std::string ImpuestosDelPago20(const Catalogo& catalogo, const xml::TXMLNode& pago);

// The tax text of one Pago of Pagos 1.0 (its Impuestos), as the complement text prints it.
std::string ImpuestosDelPago10(const xml::TXMLNode& pago);

// The payment parameters of a Pagos 2.0 root.  With at least one Pago, `T` is replaced by
// the tax text of the first Pago (also set as "ImpuestosP").
void ParametrosPagos20(report::Engine& engine, const Catalogo& catalogo, const xml::TXMLNode& pagos,
                       std::string& T);

// The payments of a Pagos 1.0 root: every Pago, its related documents and its taxes are
// appended to `T`; the parameters hold the last Pago and its first related document.
void ParametrosPagos10(report::Engine& engine, const Catalogo& catalogo, const xml::TXMLNode& pagos,
                       std::string& T);

// "Complemento": the heading and `T`, or an empty text when `T` is empty.
std::string TextoComplemento(const std::string& T);

}  // namespace tz
