// The CFD/CFDI 2.0-3.2 report module against a recording engine: what it hands to the
// template.  What it shares with the 3.3 and 4.0 body (the page and image steps, the
// complement summaries, the payroll rows) is tested there; here is what is its own and that
// the shared pieces are wired in.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binding/xml_node.h"
#include "report/nodos.h"
#include "reporte.h"

namespace tz::test {
namespace {

using report::ComponentKind;

// The fixtures, one per generation plus a payroll receipt. Tests load them as they are or patch
// their text with Cambios (pairs of text to find and its replacement) before loading.
const char* const k22 = "cfd2x/cfdv22.xml";
const char* const k20 = "cfd2x/cfdv20.xml";
const char* const k32 = "cfd2x/cfdi32.xml";
const char* const k30 = "cfd2x/cfdi30.xml";
const char* const kNomina = "cfd2x/cfdi32_nomina.xml";

// A fresh recording for the next case of a table; the module's row sources stay registered.
void Reinicia(MotorGrabador& motor) {
  // Assigning a fresh MotorGrabador would drop the row sources with the rest of the recording, so
  // they are moved out first and moved back in.
  auto fuentes = std::move(motor.fuentes);
  motor = MotorGrabador();
  motor.fuentes = std::move(fuentes);
}

TEST_F(Reporte2x, HeaderAddressesApprovalExtraChargesAndTheCfdOriginalString) {
  ASSERT_TRUE(ImprimeFixture(k22));
  EsperaParametros({
      {"Version", "2.2"},
      {"Serie", "C"},
      {"Folio", "77"},
      {"Fecha", "2012-05-01  10:20:30"},
      {"Sello", "SELLO22ABC"},
      {"NoAprobacion", "12345"},
      {"AnoAprobacion", "2011"},
      {"FormaDePago", "Parcialidad 1 de 3"},
      {"NoCertificado", "00001000000102345678"},
      {"CondicionesDePago", "30 días"},
      // The two extra charges, one marked in lower case, leave the subtotal and the table.
      {"Subtotal", "$ 849.50"},
      {"ConceptoExtra1", "Maniobras de carga"},
      {"ImporteExtra1", "$ 100.00"},
      {"ConceptoExtra2", "Seguro de transporte"},
      {"ImporteExtra2", "$ 50.50"},
      {"Descuento", "$ 10.00"},
      {"MotivoDescuento", "Pronto pago"},
      {"Total", "$ 1,160.00"},
      {"TotalTxt", "(UN MIL CIENTO SESENTA PESOS 00/100 M.N.)"},
      {"MetodoDePago", "02 (Cheque nominativo)"},
      {"TipoDeComprobante", "ingreso"},
      {"TipoComprobante", "FACTURA"},
      {"LugarExpedicion", "Querétaro, Querétaro"},
      {"NumCtaPago", "4321"},
      {"LeyendaParcialidades1", "Este comprobante ampara el pago de una parcialidad referente al Folio Original No. C 70"},
      {"LeyendaParcialidades2", "de fecha 2012-04-02T09:00:00 por un monto de $ 4,872.00"},
      {"EmisorRFC", "CBA010203XY1"},
      {"EmisorNombre", "Comercializadora del Bajío"},
      {"EmisorCalle", "Av. 5 de Febrero"},
      {"EmisorNoExterior", "1803"},
      {"EmisorNoInterior", "Nave 4"},
      {"EmisorColonia", "Zona Industrial"},
      {"EmisorLocalidad", "Querétaro"},
      {"EmisorReferencia", "Frente a la vía"},
      {"EmisorMunicipio", "Querétaro"},
      {"EmisorEstado", "Querétaro"},
      {"EmisorPais", "México"},
      {"EmisorCodigoPostal", "76120"},
      {"ExpedidoEnCalle", "Blvd. López Mateos"},
      {"ExpedidoEnNoInterior", ""},
      {"ExpedidoEnMunicipio", "Celaya"},
      {"ExpedidoEnCodigoPostal", "38000"},
      {"EmisorRegimen", "Régimen General de Ley Personas Morales"},  // the first of two
      {"ReceptorRFC", "PEMJ800101AB2"},
      {"ReceptorNombre", "Juan Pérez Martínez"},
      {"ReceptorCalle", "Calle Hidalgo"},
      {"ReceptorMunicipio", "San Juan del Río"},
      {"ReceptorCodigoPostal", "76800"},
      // Retentions, transfers, then the local taxes.
      {"Impuesto0", "ISR"},
      {"Tasa0", "(retencion)"},
      {"Importe0", "$ 10.00"},
      {"Impuesto1", "IVA"},
      {"Tasa1", "(retencion)"},
      {"Importe1", "$ 106.67"},
      {"Impuesto2", "IVA"},
      {"Tasa2", "16.00%"},
      {"Importe2", "$ 160.00"},
      {"Impuesto3", "ISH"},
      {"Tasa3", "2.00%"},
      {"Importe3", "$ 20.00"},
      {"Complemento",
       "ESTE DOCUMENTO TIENE EL SIGUIENTE COMPLEMENTO FISCAL :\r\n\r\n[COMPLEMENTO IMPUESTOS LOCALES V1.0]\r\n"
       "Impuesto Local Retenido : ISH\tTasa de Retencion : 2.00\tImporte : 20.00\r\n"
       "Total de Retenciones : 20.00\tTotal de Traslados : 0.00"},
      {"CondicionesVenta", ""},
  });
  // Each of these names must never be set for this fixture. Impuesto4 and ConceptoExtra3 being
  // absent pins the counts at exactly four tax rows and two extra charges.
  for (const char* p : {"Moneda", "TipoCambio", "UUID", "FechaTimbrado", "noCertificadoSAT", "selloSAT", "Impuesto4",
                        "ConceptoExtra3", "Addenda"}) {
    EXPECT_FALSE(motor.tiene(p)) << p;
  }
  // The document's own original string (extra charges and all), blanks kept.
  TCFD doc;
  // A second, independent load of the same fixture gives the string the printed parameter must
  // equal.
  ASSERT_TRUE(Carga(doc, k22));
  EXPECT_EQ(motor.param("CadOriginal"), doc.CadenaOriginal());
  // rfind(prefix, 0) == 0 is a starts-with test.
  EXPECT_EQ(motor.param("CadOriginal").rfind("||2.2|C|77|2012-05-01T10:20:30|12345|2011|ingreso|", 0), 0u);
  EXPECT_NE(motor.param("CadOriginal").find("|1|Servicio|conceptoextra|Maniobras de carga|100|100|"), std::string::npos);
  EXPECT_TRUE(motor.param("CadOriginal").ends_with("|160.00|160.00|1.0|20.00|0.00|ISH|2.00|20.00||"));
  // A self-stamped CFD has no stamp and no QR code, and that is no news.
  EXPECT_EQ(motor.imagenes.count("Report2.MainPage.QRCode"), 0u);
  EXPECT_TRUE(mensajes.avisos.empty());
  // With no addenda the module sets no page list, so the optional stays empty.
  EXPECT_FALSE(motor.paginas.has_value());
  EXPECT_EQ(motor.conexiones["DataView1"], "cfdRvDataSetConn");
  // One execute per print.
  EXPECT_EQ(motor.ejecuciones, 1);
}

// The concept table: its column names and order, the Memo type of the description, and how the
// description is assembled from the concept's children.
TEST_F(Reporte2x, ConceptRows) {
  ASSERT_TRUE(ImprimeFixture(k22));
  // at() throws if the module never registered this source, so the lookup itself checks the
  // registration.
  const TablaGrabada& t = motor.tablas.at("cfdRvDatasetConn");
  std::vector<std::string> columnas;
  // The names are collected in order, so the comparison checks both the set and the order of the
  // columns.
  for (const report::Column& c : t.columnas) columnas.push_back(c.name);
  EXPECT_EQ(columnas, (std::vector<std::string>{"cantidad", "unidad", "noIdentificacion", "descripcion",
                                                "valorunitario", "importe"}));
  // Index 3 is "descripcion" in the order just checked.
  EXPECT_EQ(t.columnas[3].type, report::ColumnType::Memo);
  // The extra charges are not among them.
  ASSERT_EQ(t.filas.size(), 3u);
  EXPECT_EQ(t.valor(0, "noIdentificacion"), "TOR-38-2");
  EXPECT_EQ(t.valor(0, "valorunitario"), "50.00");
  // "--" and backslash-n break the line; each customs entry is a line of its own.
  EXPECT_EQ(t.valor(0, "descripcion"),
            "Tornillo\nAcero\nInox\r\nAduana: Nuevo Laredo Numero: 10 47 3807 0001234 Fecha: 2012-03-15"
            "\r\nAduana: Veracruz Numero: 10 47 3807 0005678 Fecha: 2012-03-16");
  // The parts under one heading.
  EXPECT_EQ(t.valor(1, "descripcion"),
            "Bomba armada\r\nCantidad | Unidad | NumID | Descr | P.U. | Importe\r\n1 |  |  | Motor |  | 300.00"
            "\r\n2 | Pieza | SEL-1 | Sello | 24.75 | 49.50");
  // A property account without number.
  EXPECT_EQ(t.valor(2, "descripcion"), "Renta de bodega\r\nPredial Numero: ");
  // Without payroll the payroll sources have no rows.
  for (const char* c : {"nomPercepcionesConn", "nomDeducionesConn", "nomIncapacidadesConn", "nomOtrosPagosConn"}) {
    // These sources must still be registered, since at() would throw otherwise, but they get zero
    // rows.
    EXPECT_TRUE(motor.tablas.at(c).filas.empty()) << c;
  }
}

// Changes to the third concept's description. Each case swaps that concept's empty CuentaPredial
// for a concept complement, or empties the description.
TEST_F(Reporte2x, ConceptDescriptionAdditions) {
  // This is the element that produced the "Predial Numero: " line in ConceptRows. Replacing it
  // removes that line, so only the complement's lines follow the description.
  const std::string predial = "<CuentaPredial/>";
  // The iedu element is left open so that each case can close it with or without rfcPago.
  const std::string iedu =
      R"(<ComplementoConcepto><iedu:instEducativas xmlns:iedu="http://www.sat.gob.mx/iedu" version="1.0")"
      R"( nombreAlumno="Pedro Pérez" CURP="PEPP050101HQTRRD09" nivelEducativo="Primaria" autRVOE="5678")";
  const struct {
    const char* que;
    Cambios cambios;
    std::string descripcion;  // of the third row
  } casos[] = {
      {"a school's complement",
       {{predial, iedu + R"( rfcPago="PAPA700101AB1"/></ComplementoConcepto>)"}},
       "Renta de bodega\r\nComplemento Instituciones Educativas Privadas V1.0\r\nAlumno : Pedro Pérez"
       "\r\nCURP : PEPP050101HQTRRD09\r\nNivel Educativo : Primaria\r\nAutorizacion RVOE : 5678"
       "\r\nRFC : PAPA700101AB1"},
      {"a school's complement without rfcPago", {{predial, iedu + "/></ComplementoConcepto>"}}, "null error"},
      {"a vehicle sale",
       {{predial, R"(<ComplementoConcepto><ventavehiculos:VentaVehiculos xmlns:ventavehiculos="http://www.sat.gob.mx/ventavehiculos")"
                  R"( version="1.1" ClaveVehicular="0599999" Niv="3VW1K"/></ComplementoConcepto>)"}},
       "Renta de bodega\r\nComplemento Venta Vehiculos V1.1\r\nClave Vehicular : 0599999\r\nNIV : 3VW1K"},
      {"an empty description gets no additions",
       {{R"(descripcion="Renta de bodega")", R"(descripcion="")"}},
       ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    // Each case starts from a clean recording, so values from the previous print cannot satisfy
    // the check.
    Reinicia(motor);
    ASSERT_TRUE(ImprimeFixture(k22, c.cambios));
    EXPECT_EQ(motor.tablas.at("cfdRvDatasetConn").valor(2, "descripcion"), c.descripcion);
  }
}

// A stamped 3.2: the stamp's fields, the stamp's original string in place of the CFD's, and the
// short QR payload. The original string is "||1.0|" followed by UUID, FechaTimbrado, the
// document's seal and noCertificadoSAT, closed by "||".
TEST_F(Reporte2x, AStampedDocumentPrintsTheStampItsStringAndTheShortQrPayload) {
  ASSERT_TRUE(ImprimeFixture(k32));
  EsperaParametros({
      {"Version", "3.2"},
      {"TipoComprobante", "NOTA DE CREDITO"},
      {"UUID", "E403F396-6A57-4625-ADB4-BB436B00789F"},
      {"FechaTimbrado", "2014-03-10T12:40:07"},
      {"noCertificadoSAT", "00001000000202529199"},
      {"selloSAT", "SELLOSAT32"},
      {"CadOriginal",
       "||1.0|E403F396-6A57-4625-ADB4-BB436B00789F|2014-03-10T12:40:07|SELLO32ABCDEFGH|00001000000202529199||"},
      {"TipoCambio", "(Tipo de Cambio : 13.25)"},
      {"EmisorRegimen", "Régimen General de Ley Personas Morales"},
      {"ExpedidoEnCalle", ""},
      {"ReceptorCalle", ""},
      {"Complemento", ""},
  });
  // No approval for a stamped document, and none of the 3.3/4.0 names.
  for (const char* p : {"NoAprobacion", "AnoAprobacion", "NoCertificadoSAT", "SelloSAT", "LeyendaParcialidades1",
                        "ConceptoExtra1"}) {
    EXPECT_FALSE(motor.tiene(p)) << p;
  }
  // The QR image is handed to the engine exactly once.
  EXPECT_EQ(motor.imagenes.count("Report2.MainPage.QRCode"), 1u);
  // The total goes into tt padded to ten integer digits and six decimals: 100 becomes
  // 0000000100.000000.
  EXPECT_EQ(qr.QRCode.code,
            "?re=CBA010203XY1&rr=PEMJ800101AB2&tt=0000000100.000000&id=E403F396-6A57-4625-ADB4-BB436B00789F");
  EXPECT_TRUE(mensajes.avisos.empty());
}

// The 3.0 payload builds the same way. The emitter's RFC contains an ampersand and goes into re
// unescaped; the total 1160 becomes 0000001160.000000.
TEST_F(Reporte2x, An30QrPayloadKeepsTheRfcAsWritten) {
  ASSERT_TRUE(ImprimeFixture(k30));
  EXPECT_EQ(qr.QRCode.code,
            "?re=H&E951128469&rr=XAXX010101000&tt=0000001160.000000&id=30303030-AAAA-BBBB-CCCC-303030303030");
  EXPECT_EQ(motor.param("CadOriginal"),
            "||1.0|30303030-AAAA-BBBB-CCCC-303030303030|2011-06-10T12:01:00|SELLO30|00001000000100000002||");
}

// One currency case: the attribute written into the 3.2 fixture, the words of the total it must
// give, and the Moneda parameter it must set.
struct CasoMoneda {
  const char* moneda;  // the Moneda attribute; empty: none
  const char* totalTxt;
  const char* parametroMoneda;  // nullptr: not set
};

// A parameterised twin of the fixture, so each CasoMoneda runs as its own test.
class Moneda2x : public Reporte2x, public ::testing::WithParamInterface<CasoMoneda> {};

TEST_P(Moneda2x, TotalInWordsFollowsTheCurrency) {
  const CasoMoneda& c = GetParam();
  // *c.moneda is false for the empty string, and the empty replacement then removes the attribute
  // altogether.
  const std::string atributo = *c.moneda ? std::string(" Moneda=\"") + c.moneda + "\"" : "";
  TCFD doc;
  // The 3.2 fixture carries Moneda="MXN" with a leading blank; that whole text is what gets
  // replaced.
  ASSERT_TRUE(Carga(doc, k32, {{R"( Moneda="MXN")", atributo}}));
  Imprime(doc);
  EXPECT_EQ(motor.param("TotalTxt"), c.totalTxt);
  if (c.parametroMoneda) EXPECT_EQ(motor.param("Moneda"), c.parametroMoneda);
  else EXPECT_FALSE(motor.tiene("Moneda"));
  // Only the copy is adjusted.
  EXPECT_EQ(reporte::Atributo(doc.Datos(), "Moneda"), c.moneda);
}

// MXN, MXP, Pesos and no attribute all read in pesos and set no Moneda parameter. Other codes are
// upper-cased into "(CODE)". GBP has no currency word, so two blanks stand between CIEN and
// 00/100.
INSTANTIATE_TEST_SUITE_P(Casos, Moneda2x,
                         ::testing::Values(CasoMoneda{"MXN", "(CIEN PESOS 00/100 M.N.)", nullptr},
                                           CasoMoneda{"MXP", "(CIEN PESOS 00/100 M.N.)", nullptr},
                                           CasoMoneda{"Pesos", "(CIEN PESOS 00/100 M.N.)", nullptr},
                                           CasoMoneda{"", "(CIEN PESOS 00/100 M.N.)", nullptr},
                                           CasoMoneda{"usd", "(CIEN DOLARES 00/100 USD)", "(USD)"},
                                           CasoMoneda{"EUR", "(CIEN EUROS 00/100 EUR)", "(EUR)"},
                                           CasoMoneda{"GBP", "(CIEN  00/100 GBP)", "(GBP)"}));

// A 2.0 document always reads in pesos and sets no Moneda, TipoCambio or EmisorRegimen. Its
// original string starts with the version, serie and folio.
TEST_F(Reporte2x, A20DocumentReadsInPesosWhateverItSays) {
  ASSERT_TRUE(ImprimeFixture(k20));
  EsperaParametros({{"TotalTxt", "(CIENTO QUINCE PESOS 00/100 M.N.)"},
                    {"NoAprobacion", "4521"},
                    {"AnoAprobacion", "2008"},
                    {"TipoComprobante", "TRASLADO"},
                    {"ExpedidoEnCalle", ""},
                    {"ReceptorPais", "México"}});
  EXPECT_FALSE(motor.tiene("Moneda"));
  EXPECT_FALSE(motor.tiene("TipoCambio"));
  EXPECT_FALSE(motor.tiene("EmisorRegimen"));
  EXPECT_EQ(motor.param("CadOriginal").rfind("||2.0|A|1001|", 0), 0u);
}

// Only the exact lower-case kinds get a title; "Ingreso" sets no TipoComprobante at all.
TEST_F(Reporte2x, DocumentKindTitle) {
  const std::pair<const char*, const char*> casos[] = {
      {"ingreso", "FACTURA"}, {"egreso", "NOTA DE CREDITO"}, {"traslado", "TRASLADO"}, {"Ingreso", nullptr}};
  for (const auto& [tipo, titulo] : casos) {
    SCOPED_TRACE(tipo);
    Reinicia(motor);
    // The fixture's kind is "ingreso"; each case rewrites it in place.
    ASSERT_TRUE(ImprimeFixture(k22, {{R"(tipoDeComprobante="ingreso")", std::string("tipoDeComprobante=\"") + tipo + "\""}}));
    if (titulo) EXPECT_EQ(motor.param("TipoComprobante"), titulo);
    else EXPECT_FALSE(motor.tiene("TipoComprobante"));
  }
}

// Removing FolioFiscalOrig, with its leading blank, is enough to drop both part-payment legends.
TEST_F(Reporte2x, NoOriginalFolioNoPartPaymentLegends) {
  ASSERT_TRUE(ImprimeFixture(k22, {{R"( FolioFiscalOrig="70")", ""}}));
  EXPECT_FALSE(motor.tiene("LeyendaParcialidades1"));
  EXPECT_FALSE(motor.tiene("LeyendaParcialidades2"));
}

// A 3.2 payroll receipt: its header parameters, and rows in the payroll sources that stay empty
// for an invoice.
TEST_F(Reporte2x, PayrollReceipt) {
  TCFD doc;
  ASSERT_TRUE(Carga(doc, kNomina));
  Imprime(doc);
  EsperaParametros({
      {"TipoComprobante", "RECIBO DE NOMINA"},
      {"TipoNomina", "O (Nómina ordinaria)"},
      {"NumEmpleado", "00417"},
      {"Banco", "002 (BANAMEX)"},
      {"TotalDeducciones", "3615.42"},
      {"Impuesto0", "ISR"},
      {"Importe0", "$ 2,450.18"},
  });
  const TablaGrabada& p = motor.tablas.at("nomPercepcionesConn");
  ASSERT_EQ(p.filas.size(), 2u);
  EXPECT_EQ(p.valor(0, "Concepto"), "Sueldo");
  EXPECT_EQ(p.valor(1, "Concepto"),
            "JUBILACION PENSION RETIRO\r\nTotal Una Exhibicion : $ 1,000.00\r\nTotal Parcialidad : \r\n"
            "Monto Diario : \r\nIngreso Acumulable : $ 1,000.00\r\nIngreso No Acumulable : $ 0.00");
  EXPECT_EQ(motor.tablas.at("nomDeducionesConn").filas.size(), 2u);
  EXPECT_EQ(motor.tablas.at("nomIncapacidadesConn").valor(0, "TipoIncapacidad"), "02 (Enfermedad en general)");
  EXPECT_TRUE(motor.tablas.at("nomOtrosPagosConn").filas.empty());
  // The summary row lives in the document's payroll object for as long as the document.
  EXPECT_EQ(doc.Nomina.Datos().Percepciones().Percepcion().Count(), 2);
}

// An Acuse in the addenda adds the Report2.Acuse page and its own parameters, and no Addenda dump
// is published. The status 201 gets ".UUID Cancelado" appended, and the date gets two blanks for
// its "T".
TEST_F(Reporte2x, AcknowledgmentWinsOverTheAddenda) {
  const std::string addenda =
      R"(</cfdi:Complemento><cfdi:Addenda><Acuse Fecha="2015-01-10T09:00:00"><Folios><EstatusUUID>201</EstatusUUID>)"
      R"(</Folios><Signature><SignatureValue>SELLOACUSE==</SignatureValue></Signature></Acuse></cfdi:Addenda>)";
  // The Addenda goes right after the Complemento, where the schema places it.
  ASSERT_TRUE(ImprimeFixture(k32, {{"</cfdi:Complemento>", addenda}}));
  EXPECT_EQ(*motor.paginas, (std::vector<std::string>{"Report2.MainPage", "Report2.Acuse"}));
  EsperaParametros({{"EstatusUUID", "201.UUID Cancelado"},
                    {"FechaCancelacion", "2015-01-10  09:00:00"},
                    {"SelloAcuseSAT", "SELLOACUSE=="}});
  EXPECT_FALSE(motor.tiene("Addenda"));
}

// A generic addenda in the expected namespace: its dump goes to Addenda and each Dato is published
// as a parameter. Folio is overwritten with F-OTRO, but CadOriginal still starts with the stamp's
// "||1.0|" rather than "X".
TEST_F(Reporte2x, AGenericAddendaIsDumpedAndPublishedToo) {
  const std::string addenda =
      R"(</cfdi:Complemento><cfdi:Addenda><generica:Addenda xmlns:generica="https://tezmora.mx/generica">)"
      R"(<generica:DatosExtra><generica:Dato Nombre="Folio" Valor="F-OTRO"/><generica:Dato Nombre="CadOriginal" Valor="X"/>)"
      R"(</generica:DatosExtra></generica:Addenda></cfdi:Addenda>)";
  ASSERT_TRUE(ImprimeFixture(k32, {{"</cfdi:Complemento>", addenda}}));
  EXPECT_EQ(*motor.paginas, (std::vector<std::string>{"Report2.MainPage", "Report2.Addenda"}));
  EXPECT_NE(motor.param("Addenda").find("[generica:Dato]"), std::string::npos) << motor.param("Addenda");
  EXPECT_EQ(motor.param("Folio"), "F-OTRO");
  EXPECT_EQ(motor.param("CadOriginal").rfind("||1.0|", 0), 0u);
}

// The same element name under urn:otra throws xml::Failure, and the engine is not left open. The
// same name inside a concept's description prints normally, which shows the check looks at
// elements, not text.
TEST_F(Reporte2x, AGenericAddendaInAnotherNamespaceEndsTheRunButItsNameInATextDoesNot) {
  const std::string addenda =
      R"(</cfdi:Complemento><cfdi:Addenda><generica:Addenda xmlns:generica="urn:otra"/></cfdi:Addenda>)";
  TCFD doc;
  ASSERT_TRUE(Carga(doc, k32, {{"</cfdi:Complemento>", addenda}}));
  try {
    Imprime(doc);
    ADD_FAILURE() << "printed";
  } catch (const xml::Failure& e) {
    EXPECT_NE(std::string(e.what()).find("generic addenda"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(motor.abierto);
  Reinicia(motor);
  ASSERT_TRUE(ImprimeFixture(k32, {{R"(descripcion="Bonificación")", R"(descripcion="ver generica:Addenda")"}}));
  EXPECT_EQ(motor.ejecuciones, 1);
}

// The warnings the module shares with the others, and the one it gives differently: a CFD
// 2.0 or 2.2 is never stamped, a CFDI 3.0 or 3.2 should be.
TEST_F(Reporte2x, Warnings) {
  const std::string sinTimbre =
      "the document has no stamp (tfd:TimbreFiscalDigital); printed without UUID, QR code or stamp original string";
  // Replacing this prefix with "<Otro" renames the stamp element, so the document reads as
  // unstamped.
  const std::string timbre = R"(<tfd:TimbreFiscalDigital version="1.0" UUID="E403F396-6A57-4625-ADB4-BB436B00789F")"
                             R"( FechaTimbrado="2014-03-10T12:40:07")";
  const struct {
    const char* que;
    const char* fixture;
    Cambios cambios;
    std::vector<const char*> ausentes;
    std::vector<std::string> avisos;
  } casos[] = {
      {"a 2.0 CFD", k20, {}, {}, {}},
      {"an unstamped 3.2", k32, {{timbre, "<Otro"}}, {}, {sinTimbre}},
      {"a stamped 3.2 and a template without the QR image",
       k32,
       {},
       {"Report2.MainPage.QRCode"},
       {"template \"" + kPlantilla + "\" has no image \"QRCode\" on \"Report2.MainPage\"; printed without the QR code"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    Reinicia(motor);
    mensajes.avisos.clear();
    // Marking the image Absent makes the engine report that the template lacks it; the run then
    // warns and still executes once.
    for (const char* a : c.ausentes) motor.componentes[a] = ComponentKind::Absent;
    ASSERT_TRUE(ImprimeFixture(c.fixture, c.cambios));
    EXPECT_EQ(mensajes.avisos, c.avisos);
    EXPECT_EQ(motor.ejecuciones, 1);
  }
}

// Empty or non-integer approval data throws xml::Failure with a message naming the attribute. This
// happens before execute, with the engine closed.
TEST_F(Reporte2x, ApprovalDataThatIsNoNumberEndsTheRunNamingTheField) {
  const struct {
    Cambios cambios;
    std::string mensaje;
  } casos[] = {
      {{{R"(noAprobacion="12345")", R"(noAprobacion="")"}}, R"(attribute "noAprobacion" of "Comprobante" is empty)"},
      {{{R"(anoAprobacion="2011")", R"(anoAprobacion="MMXI")"}},
       R"(attribute "anoAprobacion" of "Comprobante" is "MMXI", not an integer)"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mensaje);
    Reinicia(motor);
    TCFD doc;
    ASSERT_TRUE(Carga(doc, k22, c.cambios));
    try {
      Imprime(doc);
      ADD_FAILURE() << "printed";
    } catch (const xml::Failure& e) {
      EXPECT_EQ(std::string(e.what()), c.mensaje);
    }
    // Zero executions: the run stops before anything reaches the engine's execute.
    EXPECT_EQ(motor.ejecuciones, 0);
    EXPECT_FALSE(motor.abierto);
  }
}

// Sending to a printer: the name goes where a file name would, no output file is recorded, and the
// conditions of sale become CondicionesVenta. The destination is set first, the engine is closed
// last, and parameters are set before execute.
TEST_F(Reporte2x, RunOrderAndDestination) {
  TCFD doc;
  ASSERT_TRUE(Carga(doc, k22));
  unidad.ExportaPDF(doc, "Oficina HP", kPlantilla, "", "Contado", report::Destination::Printer);
  EXPECT_EQ(motor.destino, report::Destination::Printer);
  EXPECT_EQ(motor.archivoDeSalida, "");
  EXPECT_EQ(motor.impresora, "Oficina HP");
  EXPECT_EQ(motor.param("CondicionesVenta"), "Contado");
  EXPECT_EQ(motor.llamadas.front(), "setDestination");
  EXPECT_EQ(motor.llamadas.back(), "close");
  EXPECT_LT(motor.posicion("setParam CondicionesVenta"), motor.posicion("execute"));
  // The same module prints the next document afresh.
  ASSERT_TRUE(Carga(doc, k32));
  Imprime(doc);
  EXPECT_EQ(motor.ejecuciones, 2);
}

}  // namespace
}  // namespace tz::test
