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
#include "report/seccion_generica.h"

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

// The same text with everything the concept carries, for the "Detalle" column: also under
// an empty description, never "null error" (a missing attribute prints empty), every
// concept complement and any child the description has no rule for, from its own names.
std::string DetalleConcepto(const xml::TXMLNode& concepto, const Catalogo& catalogo, const ReglasConcepto& reglas);

// The tax text of one related document of Pagos 2.0 (its ImpuestosDR).
std::string ImpuestosDelDocumento20(const Catalogo& catalogo, const xml::TXMLNode& docto);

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

// Connections every generation's module provides under the same names: rows the module
// prepares before the report runs.
inline constexpr const char* kConexionImpuestos = "ImpuestosConn";
inline constexpr const char* kConexionPagos = "PagosConn";
inline constexpr const char* kConexionComplementos = "ComplementosConn";

// A row source over rows prepared before the engine runs, each a list of values in column
// order (memo columns included, as UTF-8).
class FilasPreparadas final : public report::RowSource {
 public:
  explicit FilasPreparadas(std::vector<report::Column> columnas) : columnas_(std::move(columnas)) {}
  int open() override { return static_cast<int>(filas_.size()); }
  std::vector<report::Column> columns() override { return columnas_; }
  void row(int index, report::RowWriter& out) override;

  void Pon(std::vector<std::vector<std::string>> filas) { filas_ = std::move(filas); }
  void Olvida() { filas_.clear(); }

 private:
  std::vector<report::Column> columnas_;
  std::vector<std::vector<std::string>> filas_;
};

// ImpuestosConn: one row per tax line, as the numbered tax parameters give them.
inline constexpr std::string_view kColumnasImpuestos[] = {"Impuesto", "Tasa", "Importe"};
std::vector<report::Column> ColumnasImpuestos();

// PagosConn: every Pago of a payments complement (1.0 or 2.0), in order, each followed by
// its related documents and then its taxes.  A row is one of three kinds, told by which of
// "Pago", "Documento" or "ImpuestosPago" is not empty.  Amounts are as written.  The
// payment's columns come first ("Pago" … "Documentos"), then the document's ("Documento" …
// "ObjetoImpDR"), then the two memos.
inline constexpr std::size_t kColumnasDelPago = 17;
inline constexpr std::size_t kColumnasDelDocumento = 13;
inline constexpr std::string_view kColumnasPagos[] = {
    "Pago", "FechaPago", "FormaDePagoP", "MonedaP", "TipoCambioP", "Monto", "NumOperacion", "RfcEmisorCtaOrd",
    "NomBancoOrdExt", "CtaOrdenante", "RfcEmisorCtaBen", "CtaBeneficiario", "TipoCadPago", "CertPago", "CadPago",
    "SelloPago", "Documentos",
    "Documento", "IdDocumento", "Serie", "Folio", "MonedaDR", "EquivalenciaDR", "TipoCambioDR", "MetodoDePagoDR",
    "NumParcialidad", "ImpSaldoAnt", "ImpPagado", "ImpSaldoInsoluto", "ObjetoImpDR",
    "ImpuestosDR", "ImpuestosPago"};
std::vector<report::Column> ColumnasPagos();
std::vector<std::vector<std::string>> FilasDePagos(const xml::TXMLNode& pagos, const Catalogo& catalogo);

// ComplementosConn: the sections of the complements the printout has no place of its own
// for (seccion_generica.h).  A row is a section title ("Seccion"), a sub-section title
// ("Subseccion"), up to three fields ("Etiqueta1"/"Valor1"… ; "Ancho" when one field takes
// the row), or a table row ("C1"…"C8"; "Encabezado" for column titles; "Tabla4" when the
// table has four columns or fewer, "Tabla8" otherwise).
inline constexpr std::string_view kColumnasComplementos[] = {
    "Seccion", "Subseccion", "Etiqueta1", "Valor1", "Etiqueta2", "Valor2", "Etiqueta3", "Valor3", "Ancho",
    "Encabezado", "Tabla4", "Tabla8", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8"};
std::vector<report::Column> ColumnasComplementos();
std::vector<std::vector<std::string>> FilasDeSecciones(const std::vector<FilaDeSeccion>& secciones);

// The sections of every complement of `complemento` (the Comprobante's Complemento element),
// leaving out what the printout shows elsewhere (`propios`: see ImpresoAparte).
std::vector<FilaDeSeccion> SeccionesDeComplementos(const xml::TXMLNode& complemento,
                                                   std::span<const std::string_view> propios);

// The prepared rows every generation's module provides next to its own (all tax lines, all
// payments, the complements printed from their own names), registered with `engine` under
// kConexionImpuestos, kConexionPagos and kConexionComplementos for as long as the object lives.
class FilasDeTodaGeneracion {
 public:
  explicit FilasDeTodaGeneracion(report::Engine& engine);
  ~FilasDeTodaGeneracion();
  FilasDeTodaGeneracion(const FilasDeTodaGeneracion&) = delete;
  FilasDeTodaGeneracion& operator=(const FilasDeTodaGeneracion&) = delete;
  // Drops the rows of the last run.
  void Olvida();

  FilasPreparadas Impuestos{ColumnasImpuestos()};
  FilasPreparadas Pagos{ColumnasPagos()};
  FilasPreparadas Complementos{ColumnasComplementos()};

 private:
  report::Engine& engine_;
};

}  // namespace tz
