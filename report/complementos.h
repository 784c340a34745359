#pragma once
// What the complements of a CFDI 3.3 or 4.0 document add to its printout besides the stamp
// and the Carta Porte: the summary text of the smaller complements (printed as
// "Complemento"), the local-tax rows that continue the numbered tax parameters, the
// payroll and payment parameters, and the payroll summary perceptions.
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

// The block of each complement in the summary text, appended to `T`.
void ResumenPSGECFD(const xml::TXMLNode& psgecfd, std::string& T);
void ResumenDonatarias(const xml::TXMLNode& donatarias, std::string& T);
void ResumenDivisas(const xml::TXMLNode& divisas, std::string& T);
void ResumenLeyendasFiscales(const xml::TXMLNode& leyendas, std::string& T);
void ResumenVehiculoUsado(const xml::TXMLNode& vehiculo, std::string& T);

// Local taxes: appends their block to `T` and adds one tax line per retention, then per
// transfer, after the lines already in `tabla`.
void ImpuestosLocales(TablaDeImpuestos& tabla, const xml::TXMLNode& implocal, std::string& T);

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
