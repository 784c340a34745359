// What the printout adds next to the parameters and rows the original defined, so that
// nothing the document carries vanishes: every tax line, every payment, the complements
// printed from their own names, and each concept's whole detail.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reporte.h"

namespace tz::test {
namespace {

std::vector<std::string> Columna(const TablaGrabada& t, const std::string& columna) {
  std::vector<std::string> v;
  for (std::size_t i = 0; i < t.filas.size(); ++i) v.push_back(t.valor(i, columna));
  return v;
}

TEST_F(Reporte40, EveryTaxLineIsARowAsWellAsANumberedParameter) {
  ASSERT_TRUE(ImprimeFixture("todo.xml"));
  const TablaGrabada& t = motor.tablas.at("ImpuestosConn");
  ASSERT_EQ(t.filas.size(), 9u);
  for (std::size_t n = 0; n < t.filas.size(); ++n) {
    const std::string k = std::to_string(n);
    EXPECT_EQ(t.valor(n, "Impuesto"), motor.param("Impuesto" + k)) << n;
    EXPECT_EQ(t.valor(n, "Tasa"), motor.param("Tasa" + k)) << n;
    EXPECT_EQ(t.valor(n, "Importe"), motor.param("Importe" + k)) << n;
  }
  EXPECT_EQ(t.valor(8, "Tasa"), "Exento ");
  // Local taxes follow the federal ones.
  ASSERT_TRUE(ImprimeFixture("factura.xml"));
  EXPECT_EQ(Columna(motor.tablas.at("ImpuestosConn"), "Impuesto"),
            (std::vector<std::string>{"001 (ISR)", "002 (IVA)", "002 (IVA) Base 1000.00", "ISN"}));
}

TEST_F(Reporte40, EveryPaymentWithItsDocumentsAndTaxesInOrder) {
  ASSERT_TRUE(ImprimeFixture("pagos.xml"));
  const TablaGrabada& t = motor.tablas.at("PagosConn");
  // Payment 1, its two documents, its taxes; payment 2 and its document.
  EXPECT_EQ(Columna(t, "Pago"), (std::vector<std::string>{"1", "", "", "", "2", ""}));
  EXPECT_EQ(Columna(t, "Documento"), (std::vector<std::string>{"", "1", "2", "", "", "1"}));
  EXPECT_EQ(t.valor(0, "FechaPago"), "2023-05-31T12:00:00");
  EXPECT_EQ(t.valor(0, "FormaDePagoP"), "03 (Transferencia electrónica de fondos)");
  EXPECT_EQ(t.valor(0, "Monto"), "1160");
  EXPECT_EQ(t.valor(0, "Documentos"), "2");
  EXPECT_EQ(t.valor(1, "IdDocumento"), "bfc36522-4b8e-45c4-8f14-d11b289f9eb7");
  EXPECT_EQ(t.valor(1, "ImpPagado"), "1160");
  EXPECT_NE(t.valor(1, "ImpuestosDR").find("Impuesto Retenido >> Base: $ 1,000.00"), std::string::npos);
  EXPECT_EQ(t.valor(3, "ImpuestosPago").rfind("Impuesto Retenido:", 0), 0u);
  EXPECT_EQ(t.valor(4, "FechaPago"), "2023-06-30T12:00:00");
  EXPECT_EQ(t.valor(4, "Monto"), "5");
  EXPECT_EQ(t.valor(5, "IdDocumento"), "99999999-0000-0000-0000-000000000009");
}

TEST_F(Reporte33, EveryPaymentOfPagos10) {
  const std::string segundo =
      R"(</pago10:Pago>
      <pago10:Pago FechaPago="2020-02-02T12:00:00" FormaDePagoP="01" MonedaP="MXN" Monto="99"/>)";
  ASSERT_TRUE(ImprimeFixture("cfdi33/pagos.xml", {{"</pago10:Pago>", segundo}}));
  const TablaGrabada& t = motor.tablas.at("PagosConn");
  EXPECT_EQ(Columna(t, "Pago"), (std::vector<std::string>{"1", "", "", "", "2"}));
  EXPECT_EQ(t.valor(2, "TipoCambioDR"), "0.05");
  EXPECT_EQ(t.valor(2, "MetodoDePagoDR"), "PPD (Pago en parcialidades o diferido)");
  EXPECT_EQ(t.valor(3, "ImpuestosPago").rfind("IMPUESTO #1  Total Impuestos Retenidos : 10.00", 0), 0u);
  EXPECT_EQ(t.valor(4, "Documentos"), "");
}

TEST_F(Reporte40, InvoicesHaveNoPaymentRows) {
  ASSERT_TRUE(ImprimeFixture("factura.xml"));
  EXPECT_TRUE(motor.tablas.at("PagosConn").filas.empty());
}

TEST_F(Reporte40, ComplementsWithoutAPlaceOfTheirOwnPrintAsSections) {
  ASSERT_TRUE(ImprimeFixture("todo.xml"));
  const TablaGrabada& t = motor.tablas.at("ComplementosConn");
  std::vector<std::string> secciones;
  for (const std::string& s : Columna(t, "Seccion"))
    if (!s.empty()) secciones.push_back(s);
  // The stamp has its own place; the used vehicle's summary text has the vehicle, so only
  // its customs document is left for its section.
  EXPECT_EQ(secciones, (std::vector<std::string>{"COMPLEMENTO DE COMERCIO EXTERIOR 1.1", "COMPLEMENTO INE 1.1",
                                                 "VENTA DE VEHÍCULO USADO 1.0", "NUEVO COMPLEMENTO 0.9"}));
  // The goods are a table: one header and two rows of the same columns.
  std::size_t encabezado = 0;
  for (; encabezado < t.filas.size(); ++encabezado)
    if (t.valor(encabezado, "Encabezado") == "1" && t.valor(encabezado, "C1") == "No Identificacion") break;
  ASSERT_LT(encabezado + 2, t.filas.size());
  EXPECT_EQ(t.valor(encabezado, "C2"), "Fraccion Arancelaria");
  EXPECT_EQ(t.valor(encabezado, "Tabla8"), "1");
  EXPECT_EQ(t.valor(encabezado + 1, "C1"), "SKU-1");
  EXPECT_EQ(t.valor(encabezado + 2, "C1"), "SKU-2");
  EXPECT_EQ(t.valor(encabezado + 2, "Encabezado"), "");
  std::string todo;
  for (const auto& fila : t.filas)
    for (const std::string& v : fila) todo += v + "|";
  for (const char* visto : {"15  47  3807  5001234", "Ejecutivo Nacional", "67890", "Una nota en texto", "dos"}) {
    EXPECT_NE(todo.find(visto), std::string::npos) << visto;
  }
  EXPECT_EQ(todo.find("Nissan"), std::string::npos) << "printed twice";
}

TEST_F(Reporte40, TheDetailOfAConceptLeavesNothingOut) {
  ASSERT_TRUE(ImprimeFixture("todo.xml"));
  const TablaGrabada& t = motor.tablas.at("cfdRvDatasetConn40");
  // The description rules print nothing under an empty description, and only the first
  // concept complement; the detail prints them all.
  EXPECT_EQ(t.valor(0, "Descripcion"), "");
  EXPECT_EQ(t.valor(0, "Detalle"),
            "INSTITUCIONES EDUCATIVAS PRIVADAS 1.0\r\nNombre Alumno: ANA PEREZ   CURP: PEAA100101MJCRNN09"
            "   Nivel Educativo: Primaria\r\nAut RVOE: 1234"
            "\r\nBECA\r\nPorcentaje: 50   Folio: B-77");
  // A missing attribute empties its line instead of the whole text, and an element no rule
  // knows prints from its names.
  EXPECT_EQ(t.valor(1, "Descripcion"), "null error");
  EXPECT_EQ(t.valor(1, "Detalle"),
            "Camioneta"
            "\r\nA cuenta de terceros\r\nRFC : URE180429TM6\r\nNombre : TERCERO\r\nRegimen Fiscal : 601"
            "\r\nDomicilio Fiscal : \r\nSeguro\r\nPoliza: P-123");
}

}  // namespace
}  // namespace tz::test
