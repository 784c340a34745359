#pragma once
// The repeating parts of a printout: concept lines, payroll perceptions, deductions,
// disabilities and other payments, and the documents a payment settles.  The concept rows
// are a generation's own (FilasConceptos for CFDI 3.3 and 4.0, FilasConceptosCFD for
// 2.0-3.2); the payroll rows serve every generation.
// Each row source is registered with the engine under its connection name (the
// generation's, report/generacion.h), which is what the templates' data views refer to.
// All values are texts.
#include <string>
#include <string_view>
#include <vector>

#include "binding/xml_node.h"
#include "report/engine.h"
#include "report/generacion.h"

namespace tz {

class Catalogo;

// A memo value holds at most this many UTF-16 code units.
inline constexpr std::size_t kLimiteMemo = 8193;

// What the row sources read while the engine prints: the private copy's Comprobante, the
// payroll (Nomina) and payments (Pagos) roots.  A null node means "not in this document".
struct DocumentoEnImpresion {
  xml::TXMLNode Comprobante;
  xml::TXMLNode Nomina;
  xml::TXMLNode Pagos;
};

// The "Descripcion" column of a concept before the line-break replacements: the
// description followed by the concept's taxes, customs data, property account, parts,
// third-party data and concept complement, as the generation's `reglas` say.  "null error"
// when one of the attributes that text needs by name is missing.
std::string DescripcionConcepto(const xml::TXMLNode& concepto, const Catalogo& catalogo,
                                const ReglasConcepto& reglas);

// The "descripcion" column of a 2.0-3.2 concept before the line-break replacements: the
// description followed by the concept's customs data, property account, parts and concept
// complement; empty when the description is; "null error" when the concept complement
// lacks an attribute its text needs.
std::string DescripcionConceptoCFD(const xml::TXMLNode& concepto);

// "--" and the two characters backslash-n become a line feed, backslash-t a tab, with no
// regard to letter case; then cut to kLimiteMemo UTF-16 code units.
std::u16string MemoDeDescripcion(std::string_view descripcion);

// UTF-16 of `text`, cut to kLimiteMemo code units (never in the middle of a pair).
std::u16string Memo(std::string_view text);

// One row source over a list of elements taken when the engine opens it.
class FilasDeElementos : public report::RowSource {
 public:
  FilasDeElementos(const DocumentoEnImpresion& documento, const Catalogo& catalogo)
      : documento_(documento), catalogo_(catalogo) {}
  int open() override;
  // Drops the rows taken at the last open (the document they point into may be gone).
  void Olvida() { filas_.clear(); abierto_ = false; }

 protected:
  virtual std::vector<xml::TXMLNode> Elementos() const = 0;
  // The element of row `index`; null when out of range.
  xml::TXMLNode Elemento(int index);

  const DocumentoEnImpresion& documento_;
  const Catalogo& catalogo_;

 private:
  std::vector<xml::TXMLNode> filas_;
  bool abierto_ = false;
};

// The concept rows: the Concepto items of Conceptos.
class FilasConceptos final : public FilasDeElementos {
 public:
  FilasConceptos(const DocumentoEnImpresion& documento, const Catalogo& catalogo, const ReglasConcepto& reglas)
      : FilasDeElementos(documento, catalogo), reglas_(reglas) {}
  std::vector<report::Column> columns() override;
  void row(int index, report::RowWriter& out) override;

 protected:
  std::vector<xml::TXMLNode> Elementos() const override;

 private:
  const ReglasConcepto& reglas_;
};

// The concept rows of a CFD/CFDI 2.0-3.2: the Concepto items of Conceptos, columns named
// after the schema's lower-case attributes ("valorunitario" all in lower case).
class FilasConceptosCFD final : public FilasDeElementos {
 public:
  using FilasDeElementos::FilasDeElementos;
  std::vector<report::Column> columns() override;
  void row(int index, report::RowWriter& out) override;

 protected:
  std::vector<xml::TXMLNode> Elementos() const override;
};

// The Percepcion items of the payroll's Percepciones.
class FilasPercepciones final : public FilasDeElementos {
 public:
  using FilasDeElementos::FilasDeElementos;
  std::vector<report::Column> columns() override;
  void row(int index, report::RowWriter& out) override;

 protected:
  std::vector<xml::TXMLNode> Elementos() const override;
};

// The Deduccion items of Deducciones.
class FilasDeducciones final : public FilasDeElementos {
 public:
  using FilasDeElementos::FilasDeElementos;
  std::vector<report::Column> columns() override;
  void row(int index, report::RowWriter& out) override;

 protected:
  std::vector<xml::TXMLNode> Elementos() const override;
};

// The Incapacidad items of Incapacidades.
class FilasIncapacidades final : public FilasDeElementos {
 public:
  using FilasDeElementos::FilasDeElementos;
  std::vector<report::Column> columns() override;
  void row(int index, report::RowWriter& out) override;

 protected:
  std::vector<xml::TXMLNode> Elementos() const override;
};

// The OtroPago items of OtrosPagos.
class FilasOtrosPagos final : public FilasDeElementos {
 public:
  using FilasDeElementos::FilasDeElementos;
  std::vector<report::Column> columns() override;
  void row(int index, report::RowWriter& out) override;

 protected:
  std::vector<xml::TXMLNode> Elementos() const override;
};

// The four payroll row sources, which every generation shares, registered with `engine`
// under the generation's connection names for as long as the object lives.
class FilasDeNomina {
 public:
  struct Nombres {
    std::string_view Percepciones, Deducciones, Incapacidades, OtrosPagos;
  };
  FilasDeNomina(const DocumentoEnImpresion& documento, const Catalogo& catalogo, report::Engine& engine,
                const Nombres& nombres);
  ~FilasDeNomina();
  FilasDeNomina(const FilasDeNomina&) = delete;
  FilasDeNomina& operator=(const FilasDeNomina&) = delete;
  // Drops the rows taken at the last open.
  void Olvida();

 private:
  report::Engine& engine_;
  Nombres nombres_;
  FilasPercepciones percepciones_;
  FilasDeducciones deducciones_;
  FilasIncapacidades incapacidades_;
  FilasOtrosPagos otrosPagos_;
};

// The DoctoRelacionado items of the first Pago (none without a Pago).  Pagos 2.0: amounts
// as money, the document's taxes in a memo.
class FilasPagos20 final : public FilasDeElementos {
 public:
  using FilasDeElementos::FilasDeElementos;
  std::vector<report::Column> columns() override;
  void row(int index, report::RowWriter& out) override;

 protected:
  std::vector<xml::TXMLNode> Elementos() const override;
};

// The same rows of a Pagos 1.0 complement: every column the attribute as written.
class FilasPagos10 final : public FilasDeElementos {
 public:
  using FilasDeElementos::FilasDeElementos;
  std::vector<report::Column> columns() override;
  void row(int index, report::RowWriter& out) override;

 protected:
  std::vector<xml::TXMLNode> Elementos() const override;
};

}  // namespace tz
