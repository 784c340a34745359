// The row sources of the 4.0 module: columns, values and the concept description.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/filas.h"
#include "reporte.h"
#include "util/utf.h"

namespace tz::test {
namespace {

using report::ColumnType;

// One expected layout: the name the source is registered under in the engine's tables, and its
// columns in order.
struct Columnas {
  const char* fuente;
  std::vector<report::Column> esperadas;
};

// Expected String column of width w with an optional full name; its description is empty, as the
// loop below requires of every column.
report::Column S(const char* n, int w, const char* full = "") { return {n, ColumnType::String, w, full, ""}; }
// Expected Memo column with no full name; each memo in the cases below has width 1.
report::Column M(const char* n, int w) { return {n, ColumnType::Memo, w, "", ""}; }

// Prints the payroll fixture and checks every listed source column by column: name, type, width,
// full name and an empty description.
TEST_F(Reporte40, ColumnsOfEverySource) {
  ASSERT_TRUE(ImprimeFixture("nomina.xml"));
  // Six sources with their layouts. The count check after this table adds three sources that other
  // tests cover, so registering one source more or one fewer fails here even when every listed
  // layout matches.
  const std::vector<Columnas> casos = {
      {"cfdRvDatasetConn40",
       {S("ClaveProdServ", 16), S("NoIdentificacion", 21), S("Cantidad", 16), S("ClaveUnidad", 16),
        S("Unidad", 16, "unidad"), M("Descripcion", 1), S("ValorUnitario", 16), S("Importe", 16), S("Descuento", 16),
        S("ObjetoImp", 16), M("Detalle", 1)}},
      {"nomPercepcionesConn40",
       {S("TipoPercepcion", 16), S("Clave", 16), S("Concepto", 50), S("ImporteGravado", 16), S("ImporteExento", 16)}},
      {"nomDeducionesConn40", {S("TipoDeduccion", 16), S("Clave", 16), S("Concepto", 50), S("Importe", 16)}},
      {"nomIncapacidadesConn40", {S("DiasIncapacidad", 16), S("TipoIncapacidad", 16), S("ImporteMonetario", 16)}},
      {"nomOtrosPagosConn40", {S("TipoOtroPago", 16), S("Clave", 16), S("Concepto", 50), S("Importe", 16)}},
      {"RDPConn20",
       {S("IdDocumento", 50), S("Serie", 15), S("Folio", 15), S("MonedaDR", 5), S("EquivalenciaDR", 15),
        S("NumParcialidad", 5), S("ImpSaldoAnt", 15), S("ImpPagado", 15), S("ImpSaldoInsoluto", 15),
        S("ObjetoImpDR", 5), M("Impuestos", 1)}},
  };
  // Besides these, the tax lines, all payments and the complement sections (tested below).
  EXPECT_EQ(motor.fuentes.size(), casos.size() + 3);
  // SCOPED_TRACE tags each failure with the source name, and the ASSERT on count ends this case
  // before at() could throw for an unregistered source.
  for (const Columnas& c : casos) {
    SCOPED_TRACE(c.fuente);
    ASSERT_EQ(motor.tablas.count(c.fuente), 1u);
    const auto& got = motor.tablas.at(c.fuente).columnas;
    // Sizes are asserted first so the indexed loop never reads past either vector.
    ASSERT_EQ(got.size(), c.esperadas.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, c.esperadas[i].name);
      EXPECT_EQ(got[i].type, c.esperadas[i].type) << got[i].name;
      EXPECT_EQ(got[i].width, c.esperadas[i].width) << got[i].name;
      EXPECT_EQ(got[i].fullName, c.esperadas[i].fullName) << got[i].name;
      EXPECT_EQ(got[i].description, "") << got[i].name;
    }
  }
}

// conceptos.xml yields seven concept rows. Row 0 is compared in full except for the two memos,
// Descripcion at index 5 and Detalle at index 10, which are copied from the row itself so that
// only the other nine values count. The descriptions are checked in the next test.
TEST_F(Reporte40, ConceptColumns) {
  ASSERT_TRUE(ImprimeFixture("conceptos.xml"));
  const TablaGrabada& t = motor.tablas.at("cfdRvDatasetConn40");
  ASSERT_EQ(t.filas.size(), 7u);
  EXPECT_EQ(t.filas[0], (std::vector<std::string>{
                            "01010101", "A-1", "1", "H87", "Pieza", t.filas[0][5], "1.00", "1.00", "", "02",
                            t.filas[0][10]}));
  // Absent attributes are empty columns.
  EXPECT_EQ(t.valor(1, "NoIdentificacion"), "");
  // Row 1 has no Unidad value, and the column stays empty even though it carries a full name.
  EXPECT_EQ(t.valor(1, "Unidad"), "");
}

// Checks the Descripcion memo of each of the seven rows in order, as recorded in UTF-8 with CRLF
// line breaks.
TEST_F(Reporte40, ConceptDescriptions) {
  ASSERT_TRUE(ImprimeFixture("conceptos.xml"));
  const TablaGrabada& t = motor.tablas.at("cfdRvDatasetConn40");
  // Row 0 shows the order: the concept text, then transferred taxes before the retained one, then
  // the third-party block, the customs number and the property account. Parts come last, with
  // their header line only before the first part and each part's customs numbers after it. Row 2
  // keeps the line feeds and the tab produced by its escapes. Rows 4 and 6 are the literal text
  // "null error" because a required attribute is missing.
  const std::vector<std::string> esperadas = {
      // Taxes, then the children in document order; the parts' header once.
      "Tornillo"
      "\r\nImpuesto Trasladado: 002 (IVA)    Base: $1.00    Tipo Factor: Tasa=0.160000    Importe: $0.16"
      "\r\nImpuesto Trasladado: 003 (IEPS)    Base: $1.00    Tipo Factor: Cuota=0.5    Importe: $0.50"
      "\r\nImpuesto Retenido: 001 (ISR)    Base: $1.00    Tipo Factor: Tasa=0.100000    Importe: $0.10"
      "\r\nA cuenta de terceros\r\nRFC : JUFA7608212V6\r\nNombre : ADRIANA JUAREZ\r\nRegimen Fiscal : 601"
      "\r\nDomicilio Fiscal : 29133"
      "\r\nNumero de Pedimento Aduanal : 21  47  3807  8003832"
      "\r\nPredial Numero: 15956011002"
      "\r\nClaveProdServ | NumID | Cantidad | Unidad | Descr | P.U. | Importe"
      "\r\n111 | P1 | 1 | Pza | Cabeza | 0.50 | 0.50"
      "\r\nNumero de Pedimento Aduanal :10  47  3807  8003832"
      "\r\nNumero de Pedimento Aduanal :11  47  3807  8003832"
      "\r\n222 |  | 2 |  | Rosca |  | 0.50",
      // An empty description lists nothing, not even the taxes.
      "",
      "Tornillo\nAcero\nInox\tM8",
      "Colegiatura\r\nComplemento Instituciones Educativas Privadas V1.0\r\nAlumno : Juan Perez"
      "\r\nCURP : PEPJ000101HDFRRN09\r\nNivel Educativo : Primaria\r\nAutorizacion RVOE : 1234\r\nRFC : PEPJ000101AB1",
      // iedu without rfcPago.
      "null error",
      "Automovil\r\nComplemento Venta Vehiculos V1.1\r\nClave Vehicular : 0012345\r\nNIV : 3VWFE21C04M000001",
      // CuentaPredial without Numero.
      "null error",
  };
  // The size is asserted first so that valor is only asked for rows that exist.
  ASSERT_EQ(t.filas.size(), esperadas.size());
  for (std::size_t i = 0; i < esperadas.size(); ++i) EXPECT_EQ(t.valor(i, "Descripcion"), esperadas[i]) << "row " << i;
}

// UTF-8 input for MemoDeDescripcion and the UTF-16 memo it is expected to return.
struct CasoMemo {
  std::string descripcion;
  std::u16string esperado;
};

// From the cases: "--" and the escapes "\n" and "\N" become a line feed and "\T" becomes a tab,
// while "---" gives a line feed followed by one dash. Non-ASCII text is converted, not escaped.
// Long text is cut to 8193 code units, so 10000 'a' give 8193. A surrogate pair that would
// straddle the cut is dropped whole, leaving 8192 units; one that ends exactly at the cut is kept.
TEST(Memo40, LineBreakEscapesAndLength) {
  const std::string largo(10000, 'a');
  // 8192 'a' followed by a four-byte UTF-8 character, which becomes two UTF-16 units at indexes
  // 8192 and 8193.
  const std::string casiLargo = std::string(8192, 'a') + "\xF0\x9F\x98\x80";  // a pair across the limit
  const std::vector<CasoMemo> casos = {
      {"Tornillo--Acero\\nInox", u"Tornillo\nAcero\nInox"},
      {"Uno\\NDos\\TTres", u"Uno\nDos\tTres"},
      {"a---b", u"a\n-b"},
      {"Año", u"Año"},
      {largo, std::u16string(8193, u'a')},
      {casiLargo, std::u16string(8192, u'a')},
      {std::string(8191, 'a') + "\xF0\x9F\x98\x80", std::u16string(8191, u'a') + u"\U0001F600"},
  };
  for (const CasoMemo& c : casos) {
    SCOPED_TRACE(c.descripcion.substr(0, 40));
    EXPECT_EQ(MemoDeDescripcion(c.descripcion), c.esperado);
  }
  // Memo of the same 10000-character text is expected to have exactly kLimiteMemo units.
  EXPECT_EQ(Memo(largo).size(), kLimiteMemo);
}

// Perception concepts carry their complement data after the concept text, separated by CRLF. Each
// overtime entry gets its own "HORAS EXTRA" block, and amounts inside these texts are "$ " with
// thousands separators, while column amounts such as 2808.80 stay plain.
TEST_F(Reporte40, PayrollRows) {
  ASSERT_TRUE(ImprimeFixture("nomina.xml"));
  const TablaGrabada& p = motor.tablas.at("nomPercepcionesConn40");
  ASSERT_EQ(p.filas.size(), 5u);
  EXPECT_EQ(p.filas[0], (std::vector<std::string>{"001", "00500", "Sueldos", "2808.80", "0.00"}));
  EXPECT_EQ(p.valor(1, "Concepto"),
            "Acciones\r\nACCIONES O TITULOS\r\nValor de Mercado : $ 1,500.50\r\nPrecio al Otorgarse : $ 1,000.00");
  EXPECT_EQ(p.valor(2, "Concepto"),
            "Horas extra\r\nHORAS EXTRA\r\nDias : 1\t\tTipo : Dobles\r\nHoras Extra : 2\tImporte Pagado : $ 150.00"
            "\r\nHORAS EXTRA\r\nDias : 2\t\tTipo : Triples\r\nHoras Extra : 1\tImporte Pagado : $ 150.00");

  const TablaGrabada& d = motor.tablas.at("nomDeducionesConn40");
  ASSERT_EQ(d.filas.size(), 2u);
  EXPECT_EQ(d.filas[1], (std::vector<std::string>{"001", "00302", "IMSS", "200.00"}));

  const TablaGrabada& i = motor.tablas.at("nomIncapacidadesConn40");
  ASSERT_EQ(i.filas.size(), 2u);
  // Type "02" gets a description in parentheses, while "09" stays bare, and a missing amount is an
  // empty string.
  EXPECT_EQ(i.filas[0], (std::vector<std::string>{"3", "02 (Enfermedad en general)", "300.00"}));
  EXPECT_EQ(i.filas[1], (std::vector<std::string>{"1", "09", ""}));

  const TablaGrabada& o = motor.tablas.at("nomOtrosPagosConn40");
  ASSERT_EQ(o.filas.size(), 2u);
  EXPECT_EQ(o.filas[0], (std::vector<std::string>{"002", "00601", "Subsidio\r\nSubsidio Al Empleo Causado :$ 10.00",
                                                  "10.00"}));
  EXPECT_EQ(o.valor(1, "Concepto"),
            "Compensacion\r\nCompensacion Saldos A Favor\r\nSaldo A Favor : $ 1,000.00\r\nAño : 2022"
            "\r\nRemanente Saldo a Favor : $ 500.00");
}

// Reads pagos.xml, whose RDPConn20 rows are the related documents of its first payment. Amounts
// are shown as money, and each tax line in the Impuestos memo ends in CRLF. Row 1 has empty
// optional values but a paid amount of "$ 0.00".
TEST_F(Reporte40, PaymentRowsAreTheFirstPagosDocuments) {
  ASSERT_TRUE(ImprimeFixture("pagos.xml"));
  const TablaGrabada& t = motor.tablas.at("RDPConn20");
  ASSERT_EQ(t.filas.size(), 2u);
  EXPECT_EQ(t.filas[0], (std::vector<std::string>{
                            "bfc36522-4b8e-45c4-8f14-d11b289f9eb7", "A", "1", "MXN", "1", "1", "$ 2,320.00",
                            "$ 1,160.00", "$ 1,160.00", "02",
                            " Impuesto Retenido >> Base: $ 1,000.00   Impuesto: 002 (IVA)   Tipo Factor: Tasa"
                            "   Tasa O Cuota: 0.010000   Importe: $ 10.00\r\n"
                            " Impuesto Trasladado >> Base: $ 1,000.00   Impuesto: 002 (IVA)   Tipo Factor: Tasa"
                            "   Tasa O Cuota: 0.160000   Importe: $ 160.00\r\n"}));
  EXPECT_EQ(t.filas[1], (std::vector<std::string>{"00000000-0000-0000-0000-000000000002", "", "", "MXN", "", "2", "",
                                                  "$ 0.00", "", "01", ""}));
}

// The engine may ask for a row it has not opened, or out of range: empty values, no crash.
TEST(Filas, RowsOutsideTheListAreEmpty) {
  // FilasPagos20 built over an empty document.
  Catalogo catalogo{Dato("Catalogo.ini")};
  DocumentoEnImpresion doc;
  FilasPagos20 pagos(doc, catalogo);
  // open() reports zero rows, yet row(3) still writes all eleven columns, each empty, the same
  // count as the RDPConn20 layout.
  EXPECT_EQ(pagos.open(), 0);
  report::RowWriter w;
  pagos.row(3, w);
  EXPECT_EQ(w.values(), std::vector<std::string>(11));
}

}  // namespace
}  // namespace tz::test
