#pragma once
// The repeating parts of a CFDI 4.0 printout: concept lines, payroll perceptions,
// deductions, disabilities and other payments, and the documents a payment settles.
// Each row source is registered with the engine under its connection name, which is what
// the templates' data views refer to.  All values are texts.
#include <string>
#include <string_view>
#include <vector>

#include "binding/xml_node.h"
#include "report/engine.h"

namespace tz {

class Catalogo;

// Connection names (the contract with the templates).
inline constexpr const char* kConexionConceptos40 = "cfdRvDatasetConn40";
inline constexpr const char* kConexionPercepciones40 = "nomPercepcionesConn40";
inline constexpr const char* kConexionDeducciones40 = "nomDeducionesConn40";
inline constexpr const char* kConexionIncapacidades40 = "nomIncapacidadesConn40";
inline constexpr const char* kConexionOtrosPagos40 = "nomOtrosPagosConn40";
inline constexpr const char* kConexionPagos20 = "RDPConn20";

// A memo value holds at most this many UTF-16 code units.
inline constexpr std::size_t kLimiteMemo = 8193;

// What the row sources read while the engine prints: the private copy's Comprobante, the
// payroll (Nomina) and payments (Pagos) roots.  A null node means "not in this document".
struct DocumentoEnImpresion40 {
  xml::TXMLNode Comprobante;
  xml::TXMLNode Nomina;
  xml::TXMLNode Pagos;
};

// The "Descripcion" column of a concept before the line-break replacements: the
// description followed by the concept's taxes, customs data, property account, parts,
// third-party data and concept complement.  "null error" when one of the attributes that
// text needs by name is missing.
std::string DescripcionConcepto40(const xml::TXMLNode& concepto, const Catalogo& catalogo);

// "--" and the two characters backslash-n become a line feed, backslash-t a tab, with no
// regard to letter case; then cut to kLimiteMemo UTF-16 code units.
std::u16string MemoDeDescripcion(std::string_view descripcion);

// UTF-16 of `text`, cut to kLimiteMemo code units (never in the middle of a pair).
std::u16string Memo(std::string_view text);

// One row source over a list of elements taken when the engine opens it.
class FilasDeElementos40 : public report::RowSource {
 public:
  FilasDeElementos40(const DocumentoEnImpresion40& documento, const Catalogo& catalogo)
      : documento_(documento), catalogo_(catalogo) {}
  int open() override;
  // Drops the rows taken at the last open (the document they point into may be gone).
  void Olvida() { filas_.clear(); abierto_ = false; }

 protected:
  virtual std::vector<xml::TXMLNode> Elementos() const = 0;
  // The element of row `index`; null when out of range.
  xml::TXMLNode Elemento(int index);

  const DocumentoEnImpresion40& documento_;
  const Catalogo& catalogo_;

 private:
  std::vector<xml::TXMLNode> filas_;
  bool abierto_ = false;
};

// cfdRvDatasetConn40: the Concepto items of Conceptos.
class FilasConceptos40 final : public FilasDeElementos40 {
 public:
  using FilasDeElementos40::FilasDeElementos40;
  std::vector<report::Column> columns() override;
  void row(int index, report::RowWriter& out) override;

 protected:
  std::vector<xml::TXMLNode> Elementos() const override;
};

// nomPercepcionesConn40: the Percepcion items of the payroll's Percepciones.
class FilasPercepciones40 final : public FilasDeElementos40 {
 public:
  using FilasDeElementos40::FilasDeElementos40;
  std::vector<report::Column> columns() override;
  void row(int index, report::RowWriter& out) override;

 protected:
  std::vector<xml::TXMLNode> Elementos() const override;
};

// nomDeducionesConn40: the Deduccion items of Deducciones.
class FilasDeducciones40 final : public FilasDeElementos40 {
 public:
  using FilasDeElementos40::FilasDeElementos40;
  std::vector<report::Column> columns() override;
  void row(int index, report::RowWriter& out) override;

 protected:
  std::vector<xml::TXMLNode> Elementos() const override;
};

// nomIncapacidadesConn40: the Incapacidad items of Incapacidades.
class FilasIncapacidades40 final : public FilasDeElementos40 {
 public:
  using FilasDeElementos40::FilasDeElementos40;
  std::vector<report::Column> columns() override;
  void row(int index, report::RowWriter& out) override;

 protected:
  std::vector<xml::TXMLNode> Elementos() const override;
};

// nomOtrosPagosConn40: the OtroPago items of OtrosPagos.
class FilasOtrosPagos40 final : public FilasDeElementos40 {
 public:
  using FilasDeElementos40::FilasDeElementos40;
  std::vector<report::Column> columns() override;
  void row(int index, report::RowWriter& out) override;

 protected:
  std::vector<xml::TXMLNode> Elementos() const override;
};

// RDPConn20: the DoctoRelacionado items of the first Pago (none without a Pago).
class FilasPagos20 final : public FilasDeElementos40 {
 public:
  using FilasDeElementos40::FilasDeElementos40;
  std::vector<report::Column> columns() override;
  void row(int index, report::RowWriter& out) override;

 protected:
  std::vector<xml::TXMLNode> Elementos() const override;
};

}  // namespace tz
