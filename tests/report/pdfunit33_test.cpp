// The CFDI 3.3 report module against a recording engine: where it differs from 4.0.
// What both generations do alike is tested once, on 4.0 (pdfunit40_test.cpp).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reporte.h"
#include "util/utf.h"

namespace tz::test {
namespace {

using report::ComponentKind;

// Prints the 3.3 invoice fixture and checks parameters: catalog codes with descriptions in
// parentheses, amounts as money, total in words with the currency, and the stamp fields. Retained
// taxes take index 0 and transferred ones index 1. A retention's rate is shown as "(retencion)".
// The PAC RFC and the legend begin with CRLF.
TEST_F(Reporte33, HeaderPartiesTaxesAndStamp) {
  ASSERT_TRUE(ImprimeFixture("cfdi33/factura.xml"));
  EsperaParametros({
      {"Version", "3.3"},
      {"Fecha", "2019-07-01  09:15:00"},
      {"FormaPago", "03 (Transferencia electrónica de fondos)"},
      {"Subtotal", "$ 1,000.00"},
      {"Total", "$ 1,060.00"},
      {"TotalTxt", "(UN MIL SESENTA DOLARES 00/100 USD)"},
      {"Moneda", "(USD)"},
      {"TipoCambio", "(Tipo de Cambio : 19.25)"},
      {"Confirmacion", "Zz9Y8"},
      {"TipoRelacion", "01 (Nota de crédito de los documentos relacionados)"},
      {"Dato1",
       "CFDI Relacionado(s) :  11111111-3333-3333-3333-111111111111 22222222-3333-3333-3333-222222222222"},
      {"EmisorRFC", "H&E951128469"},
      {"EmisorNombre", "HIERROS & ESTRUCTURAS"},
      {"ReceptorRFC", "XEXX010101000"},
      {"ReceptorResidenciaFiscal", "USA"},
      {"ReceptorNumRegIdTrib", "123456789"},
      {"ReceptorUsoCFDI", "G03 (Gastos en general)"},
      // Retentions, then transfers; a 3.3 transfer has no base to show.
      {"Impuesto0", "001 (ISR)"},
      {"Tasa0", "(retencion)"},
      {"Importe0", "$ 80.00"},
      {"Impuesto1", "002 (IVA)"},
      {"Tasa1", "Tasa 0.160000"},
      {"Importe1", "$ 140.00"},
      {"UUID", "33333333-AAAA-BBBB-CCCC-333333333333"},
      {"RfcProvCertif", "\r\nRFC del PAC : SPR190613I52"},
      {"Leyenda", "\r\nLeyenda : Factura  de prueba"},
      {"SelloSAT", "SELLOSAT33"},
      {"CadOriginal",
       "||1.1|33333333-AAAA-BBBB-CCCC-333333333333|2019-07-01T09:16:00|SPR190613I52|Factura·de·prueba|"
       "SELLO33ABCDEFGHQWERTYUI|30001000000300023708||"},
      {"Complemento", ""},
  });
  // 4.0 data that 3.3 documents do not have.
  for (const char* p : {"Exportacion", "Periodicidad", "Meses", "Ano", "EmisorFacAtrAdquirente", "ReceptorCP",
                        "ReceptorRegimenFiscal", "CFDIRelacionados", "Impuesto2"}) {
    // These 4.0 parameters are never set at all; tiene separates "not set" from "set to empty".
    EXPECT_FALSE(motor.tiene(p)) << p;
  }
  EXPECT_EQ(motor.conexiones["DataView1"], "cfdRvDataSetConn33");
  // The RFC's "&" goes into the verification query as an entity.
  EXPECT_EQ(qr.QRCode.code,
            "https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx?&id=33333333-AAAA-BBBB-CCCC-333333333333"
            "&re=H&amp;E951128469&rr=XEXX010101000&tt=1060.00&fe=QWERTYUI");
  // The query is also drawn as an image on the main page's QRCode component.
  EXPECT_EQ(motor.imagenes.count("Report2.MainPage.QRCode"), 1u);
}

// TipoRelacion is set to empty even with no related documents, while Dato1 is not set at all.
TEST_F(Reporte33, RelationTypeIsSetEvenWithoutRelatedDocuments) {
  ASSERT_TRUE(ImprimeFixture("cfdi33/pagos.xml"));
  EXPECT_TRUE(motor.tiene("TipoRelacion"));
  EXPECT_EQ(motor.param("TipoRelacion"), "");
  EXPECT_FALSE(motor.tiene("Dato1"));
}

// The 3.3 concept source has ten columns, one fewer than 4.0's eleven since it has no ObjetoImp,
// so Descuento sits at index 8 and Detalle at index 9.
TEST_F(Reporte33, ConceptRowsHaveNoObjetoImpAndTheThirdPartyComplement) {
  ASSERT_TRUE(ImprimeFixture("cfdi33/factura.xml"));
  const TablaGrabada& t = motor.tablas.at("cfdRvDatasetConn33");
  ASSERT_EQ(t.columnas.size(), 10u);
  EXPECT_EQ(t.columnas[8].name, "Descuento");
  EXPECT_EQ(t.columnas[9].name, "Detalle");
  ASSERT_EQ(t.filas.size(), 2u);
  // A property account without number is an empty number here, not "null error".
  EXPECT_EQ(t.valor(0, "Descripcion"),
            "Mantenimiento\nmensual"
            "\r\nImpuesto Trasladado: 002 (IVA)    Base: $800.00    Tipo Factor: Tasa=0.160000    Importe: $128.00"
            "\r\nImpuesto Retenido: 001 (ISR)    Base: $800.00    Tipo Factor: Tasa=0.100000    Importe: $80.00"
            "\r\nPredial Numero: ");
  // The third-party complement is listed; ACuentaTerceros is no 3.3 element and is not.
  EXPECT_EQ(t.valor(1, "Descripcion"),
            "Renta por cuenta de terceros\r\nComplemento Por Cuenta de Terceros V1.1\r\nRFC : URE180429TM6"
            "\r\nNombre : TERCERO SA");
}

// ImprimeFixture's replacement pair removes the third party's nombre attribute, which turns row
// 1's description into the literal "null error".
TEST_F(Reporte33, ThirdPartyComplementWithoutItsNameIsANullError) {
  ASSERT_TRUE(ImprimeFixture("cfdi33/factura.xml", {{" nombre=\"TERCERO SA\"", ""}}));
  EXPECT_EQ(motor.tablas.at("cfdRvDatasetConn33").valor(1, "Descripcion"), "null error");
}

// A 3.3 payment with two related documents. The first document's amounts go to the parameters as
// money, while the Complemento text and the rows keep them as written; Monto is plain as well. The
// text numbers each related document, then the tax totals, retentions and transfers.
TEST_F(Reporte33, OnePaymentWithTwoDocuments) {
  ASSERT_TRUE(ImprimeFixture("cfdi33/pagos.xml"));
  EsperaParametros({
      {"FechaPago", "2020-02-01T12:00:00"},
      {"FormaDePagoP", "03"},
      {"MonedaP", "MXN"},
      {"Monto", "2500.00"},  // as written, unlike 4.0
      {"NumOperacion", "OP-77"},
      {"CtaBeneficiario", "0987654321"},
      {"TipoCadPago", "01"},
      {"CertPago", "CERT"},
      {"CadPago", "Cadena de Pago : CADENA\r\n"},
      {"SelloPago", "Sello de Pago : SELLO"},
      // The first related document, amounts as money.
      {"IdDocumento", "AAAAAAAA-0000-0000-0000-000000000001"},
      {"SerieDR", "A"},
      {"FolioDR", "1"},
      {"MonedaDR", "MXN"},
      {"TipoCambioDR", ""},
      {"MetodoDePagoDR", "PPD (Pago en parcialidades o diferido)"},
      {"NumParcialidad", "1"},
      {"ImpSaldoAnt", "$ 3,000.00"},
      {"ImpPagado", "$ 1,500.00"},
      {"ImpSaldoInsoluto", "$ 1,500.00"},
      {"Complemento",
       "ESTE DOCUMENTO TIENE EL SIGUIENTE COMPLEMENTO FISCAL :"
       "\r\n\r\n[COMPLEMENTO RECEPCION DE PAGOS V1.0]"
       "\r\n\r\nDETALLES DEL PAGO\r\n"
       "   Fecha De Pago : 2020-02-01T12:00:00   Forma De Pago : 03   Moneda : MXN   Tipo De Cambio : \r\n"
       "   Monto : 2500.00   Num de Operacion : OP-77   RFC Emisor Cuenta Ordenante : BSM970519DU8"
       "   Nombre Banco Ordenante Extranjero : \r\n"
       "   Cuenta Ordenante : 1234567890   RFC Emisor Cuenta Beneficiario : BBA830831LJ2"
       "   Cuenta Beneficiario : 0987654321   Tipo de Cadena de Pago : 01"
       "\r\n\r\nDOCUMENTO RELACIONADO #1\r\n"
       "ID del documento : AAAAAAAA-0000-0000-0000-000000000001\r\nSerie : A\r\nFolio : 1\r\nMoneda : MXN\r\n"
       "Tipo de Cambio : \r\nMetodo de Pago : PPD\r\nNumero de Parcialidad : 1\r\n"
       "Importe Saldo Anterior : 3000.00\r\nImporte Pagado : 1500\r\nImporte Saldo Insoluto : 1500.00"
       "\r\n\r\nDOCUMENTO RELACIONADO #2\r\n"
       "ID del documento : AAAAAAAA-0000-0000-0000-000000000002\r\nSerie : A\r\nFolio : 2\r\nMoneda : USD\r\n"
       "Tipo de Cambio : 0.05\r\nMetodo de Pago : PPD\r\nNumero de Parcialidad : 2\r\n"
       "Importe Saldo Anterior : 50\r\nImporte Pagado : 50\r\nImporte Saldo Insoluto : 0"
       "\r\n\r\nIMPUESTO #1  Total Impuestos Retenidos : 10.00  Total Impuestos Trasladados : 160.00"
       "\r\n\r\nRETENCION #1  Impuesto : 001  Importe : 10.00"
       "\r\n\r\nTRASLADO #1  Impuesto : 002  Tipo Factor : Tasa  Tasa O Cuota : 0.160000  Importe : 160.00"},
  });
  // Pagos 1.0 has no totals and no tax text of its own.
  for (const char* p : {"MontoTotalPagos", "TotalRetencionesIVA", "ImpuestosP"}) EXPECT_FALSE(motor.tiene(p)) << p;

  // Each column is joined as "name/width" so one comparison checks names, widths and order
  // together.
  const TablaGrabada& t = motor.tablas.at("RDPConn");
  std::vector<std::string> columnas;
  for (const report::Column& c : t.columnas) columnas.push_back(c.name + "/" + std::to_string(c.width));
  EXPECT_EQ(columnas, (std::vector<std::string>{"IdDocumento/50", "Serie/15", "Folio/15", "MonedaDR/5",
                                                "TipoCambioDR/15", "MetodoDePagoDR/5", "NumParcialidad/5",
                                                "ImpSaldoAnt/15", "ImpPagado/15", "ImpSaldoInsoluto/15"}));
  ASSERT_EQ(t.filas.size(), 2u);
  // Rows as written: 1500 here, $ 1,500.00 in the parameter.
  EXPECT_EQ(t.filas[0], (std::vector<std::string>{"AAAAAAAA-0000-0000-0000-000000000001", "A", "1", "MXN", "", "PPD",
                                                  "1", "3000.00", "1500", "1500.00"}));
  // The second document's TipoCambioDR column holds its exchange rate.
  EXPECT_EQ(t.filas[1][4], "0.05");
}

// Replacing the closing tag with itself plus a new payment gives the document two payments. The
// parameters take the second payment's values, and ImpSaldoAnt is empty because its document has
// none. The chain and seal are not set, the Complemento text lists both payments in document
// order, and the rows still come from the first payment.
TEST_F(Reporte33, TwoPaymentsAllInTheTextTheLastAsParametersTheFirstAsRows) {
  const std::string segundo =
      R"(</pago10:Pago>
      <pago10:Pago FechaPago="2020-02-02T12:00:00" FormaDePagoP="01" MonedaP="MXN" Monto="99">
        <pago10:DoctoRelacionado IdDocumento="BBBBBBBB-0000-0000-0000-000000000003" MonedaDR="MXN" MetodoDePagoDR="PPD" ImpPagado="99"/>
      </pago10:Pago>)";
  ASSERT_TRUE(ImprimeFixture("cfdi33/pagos.xml", {{"</pago10:Pago>", segundo}}));
  EXPECT_EQ(motor.param("FechaPago"), "2020-02-02T12:00:00");
  EXPECT_EQ(motor.param("Monto"), "99");
  EXPECT_EQ(motor.param("IdDocumento"), "BBBBBBBB-0000-0000-0000-000000000003");
  EXPECT_EQ(motor.param("ImpSaldoAnt"), "");
  // The chain and seal belong to the first payment: not printed as the second's.
  EXPECT_FALSE(motor.tiene("CadPago"));
  EXPECT_FALSE(motor.tiene("SelloPago"));
  const std::string T = motor.param("Complemento");
  EXPECT_NE(T.find("Fecha De Pago : 2020-02-01T12:00:00"), std::string::npos);
  EXPECT_LT(T.find("Fecha De Pago : 2020-02-01T12:00:00"), T.find("Fecha De Pago : 2020-02-02T12:00:00"));
  EXPECT_NE(T.find("ID del documento : BBBBBBBB-0000-0000-0000-000000000003"), std::string::npos);
  ASSERT_EQ(motor.tablas.at("RDPConn").filas.size(), 2u);
  EXPECT_EQ(motor.tablas.at("RDPConn").filas[0][0], "AAAAAAAA-0000-0000-0000-000000000001");
}

// Inserts a local-taxes complement just before the payments element; the Complemento text is
// expected to list its heading before the payment section.
TEST_F(Reporte33, PaymentTextFollowsTheOtherComplements) {
  const std::string implocal =
      R"(<implocal:ImpuestosLocales xmlns:implocal="http://www.sat.gob.mx/implocal" version="1.0" TotaldeRetenciones="0" TotaldeTraslados="0"/>
    <pago10:Pagos Version="1.0">)";
  ASSERT_TRUE(ImprimeFixture("cfdi33/pagos.xml", {{"<pago10:Pagos Version=\"1.0\">", implocal}}));
  const std::string T = motor.param("Complemento");
  EXPECT_LT(T.find("[COMPLEMENTO IMPUESTOS LOCALES V1.0]"), T.find("[COMPLEMENTO RECEPCION DE PAGOS V1.0]"));
  EXPECT_NE(T.find("[COMPLEMENTO IMPUESTOS LOCALES V1.0]"), std::string::npos);
}

// Payroll from a 3.3 document: catalog codes carry descriptions and the base salary is money. The
// perception table holds five rows, and row 3's Concepto begins with the retirement heading; the
// other payroll tables have two rows each.
TEST_F(Reporte33, PayrollPrintsLikeFourPointZero) {
  ASSERT_TRUE(ImprimeFixture("cfdi33/nomina.xml"));
  EsperaParametros({{"TipoComprobante", "RECIBO DE NOMINA"},
                    {"TipoNomina", "O (Nómina ordinaria)"},
                    {"NumDiasPagados", "15"},
                    {"Antigedad", "P437W"},
                    {"SalarioBaseCotApor", "$ 490.22"}});
  // The document's three perceptions and the two summary rows.
  const TablaGrabada& p = motor.tablas.at("nomPercepcionesConn33");
  ASSERT_EQ(p.filas.size(), 5u);
  EXPECT_EQ(p.valor(3, "Concepto").rfind("JUBILACION PENSION RETIRO\r\n", 0), 0u);
  EXPECT_EQ(motor.tablas.at("nomDeducionesConn33").filas.size(), 2u);
  EXPECT_EQ(motor.tablas.at("nomOtrosPagosConn33").filas.size(), 2u);
  EXPECT_EQ(motor.tablas.at("nomIncapacidadesConn33").filas.size(), 2u);
  EXPECT_EQ(motor.tablas.at("nomIncapacidadesConn33").valor(0, "TipoIncapacidad"), "02 (Enfermedad en general)");
}

// A Carta Porte 2.0 complement on a 3.3 document adds the CartaPorte page to the page list, but no
// image is set on that page's QR component. Its header shows the international-transport data and
// has no complement version line. The location, goods, transport and crew texts are checked by
// substring.
TEST_F(Reporte33, CartaPorte20PrintsWhatItSharesWithoutQrCode) {
  ASSERT_TRUE(ImprimeFixture("cfdi33/cartaporte20.xml"));
  ASSERT_TRUE(motor.paginas.has_value());
  EXPECT_EQ(*motor.paginas, (std::vector<std::string>{"Report2.MainPage", "Report2.CartaPorte"}));
  EXPECT_EQ(motor.imagenes.count("Report2.CartaPorte.QRCodeCP"), 0u);
  const std::string header = motor.param("Header");
  EXPECT_NE(header.find("Transporte Internacional: Sí"), std::string::npos) << header;
  EXPECT_NE(header.find("Pais Origen o Destino: USA"), std::string::npos) << header;
  EXPECT_NE(header.find("Total Distancia Recorrida: 350"), std::string::npos) << header;
  EXPECT_EQ(header.find("Version del Complemento"), std::string::npos) << header;
  EXPECT_NE(motor.param("Ubicaciones").find("Numero de Registro Fiscal: 987654321"), std::string::npos);
  EXPECT_NE(motor.param("Mercancia").find("Fraccion Arancelaria: 4415100100"), std::string::npos);
  EXPECT_NE(motor.param("Mercancia").find("CANTIDAD TRANSPORTA"), std::string::npos);
  EXPECT_EQ(motor.param("CveTransporteTitle"), "AUTOTRANSPORTE");
  EXPECT_NE(motor.param("CveTransporte").find("Placa: 501AAA"), std::string::npos);
  EXPECT_NE(motor.param("FiguraTransporte").find("Numero de Licencia: a234567890"), std::string::npos);
}

// A status code placed in the acknowledgement and the text expected in EstatusUUID.
struct CasoEstatus33 {
  const char* estatus;
  const char* impreso;
};

// Runs the Reporte33 fixture once per CasoEstatus33 value.
class Acuse33 : public Reporte33, public ::testing::WithParamInterface<CasoEstatus33> {};

// Appends an Addenda holding an acknowledgement after the complement. Known codes print as code,
// dot and description, and an unknown code prints bare. The cancellation date shows two spaces in
// place of the "T", and the page list becomes the main page plus Report2.Acuse.
TEST_P(Acuse33, StatusTexts) {
  const std::string acuse = std::string("</cfdi:Complemento>\n  <cfdi:Addenda><Acuse Fecha=\"2020-01-02T03:04:05\">"
                                        "<Folios><EstatusUUID>") +
                            GetParam().estatus +
                            "</EstatusUUID></Folios><SignatureValue>FIRMA</SignatureValue></Acuse></cfdi:Addenda>";
  ASSERT_TRUE(ImprimeFixture("cfdi33/factura.xml", {{"</cfdi:Complemento>", acuse}}));
  EXPECT_EQ(motor.param("EstatusUUID"), GetParam().impreso);
  EXPECT_EQ(motor.param("FechaCancelacion"), "2020-01-02  03:04:05");
  EXPECT_EQ(*motor.paginas, (std::vector<std::string>{"Report2.MainPage", "Report2.Acuse"}));
}

// Three recognised status codes and one unrecognised one.
INSTANTIATE_TEST_SUITE_P(Casos, Acuse33,
                         ::testing::Values(CasoEstatus33{"201", "201.UUID Cancelado"},
                                           CasoEstatus33{"202", "202.UUID Previamente cancelado"},
                                           CasoEstatus33{"205", "205.UUID No existe o no lo ha recibido el SAT"},
                                           CasoEstatus33{"999", "999"}));

}  // namespace
}  // namespace tz::test
