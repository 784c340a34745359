// The CFDI 4.0 report module against a recording engine: what it hands to the template.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "reporte.h"

namespace tz::test {
namespace {

using report::ComponentKind;

// Drives the report unit against a recording engine and checks what it hands over: named
// parameters, row tables, page lists, images, warnings and the order of engine calls. Each test
// loads a fixture document, sometimes after text substitutions, prints it, and then queries the
// recorded state. tiene and param read parameters, posicion gives the index of a recorded call (-1
// when it never happened), tablas holds rows, and imagenes and paginas hold pictures and the page
// list. Parameterised suites cover currency wording, template fallbacks and cancellation statuses,
// one case struct each. Most tests share the fixture's engine, unit, message sink and QR
// generator, so tests that print twice also prove that nothing leaks between runs.
TEST_F(Reporte40, HeaderPartyAndStampParameters) {
  ASSERT_TRUE(ImprimeFixture("factura.xml"));
  // The date's "T" becomes two blanks, and the stamp fields get fixed prefixes even when empty:
  // Leyenda still yields "\r\nLeyenda : ". Catalogue codes carry a description in parentheses,
  // except ReceptorRegimenFiscal "616", which stays bare. CadOriginal is assembled as
  // "||1.1|UUID|FechaTimbrado|RfcProvCertif|Sello|NoCertificadoSAT||".
  EsperaParametros({
      {"Version", "4.0"},
      {"Serie", "A"},
      {"Folio", "1001"},
      {"Fecha", "2023-05-01  10:20:30"},
      {"Sello", "SELLOCFDIABCDEFGHQWERTYUI"},
      {"FormaPago", "03 (Transferencia electrónica de fondos)"},
      {"NoCertificado", "30001000000400002434"},
      {"CondicionesDePago", "Contado"},
      {"Subtotal", "$ 1,000.00"},
      {"Descuento", "$ 10.50"},
      {"Total", "$ 100.00"},
      {"TotalTxt", "(CIEN PESOS 00/100 M.N.)"},
      {"TipoDeComprobante", "I (Ingreso)"},
      {"Exportacion", "01 (No aplica)"},
      {"MetodoPago", "PUE (Pago en una sola exhibición)"},
      {"LugarExpedicion", "45079"},
      {"Confirmacion", "Ab1C2"},
      {"Periodicidad", "04 (Mensual)"},
      {"Meses", "05 (Mayo)"},
      {"Ano", "2023"},
      {"CFDIRelacionados",
       "CFDI RELACIONADOS\r\nTipo de Relacion 01 (Nota de crédito de los documentos relacionados) "
       "11111111-1111-1111-1111-111111111111 22222222-2222-2222-2222-222222222222\r\n"
       "Tipo de Relacion 99 33333333-3333-3333-3333-333333333333"},
      {"EmisorRFC", "EKU9003173C9"},
      {"EmisorNombre", "ESCUELA KEMPER URGATE"},
      {"EmisorRegimenFiscal", "601 (General de Ley Personas Morales)"},
      {"EmisorFacAtrAdquirente", "0123456789"},
      {"ReceptorRFC", "XAXX010101000"},
      {"ReceptorNombre", "PUBLICO EN GENERAL"},
      {"ReceptorCP", "45079"},
      {"ReceptorResidenciaFiscal", ""},
      {"ReceptorNumRegIdTrib", ""},
      {"ReceptorRegimenFiscal", "616"},
      {"ReceptorUsoCFDI", "G03 (Gastos en general)"},
      {"UUID", "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"},
      {"FechaTimbrado", "2023-05-01T10:21:00"},
      {"RfcProvCertif", "\r\nRFC del PAC : SPR190613I52"},
      {"Leyenda", "\r\nLeyenda : "},
      {"NoCertificadoSAT", "30001000000400002495"},
      {"SelloSAT", "SELLOSATXYZ"},
      {"CadOriginal",
       "||1.1|AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE|2023-05-01T10:21:00|SPR190613I52|"
       "SELLOCFDIABCDEFGHQWERTYUI|30001000000400002495||"},
      {"CondicionesVenta", ""},
  });
  // For currency MXN no Moneda parameter is set at all, rather than being set empty; TipoCambio is
  // likewise absent when the document has none.
  EXPECT_FALSE(motor.tiene("Moneda"));
  EXPECT_FALSE(motor.tiene("TipoCambio"));
  EXPECT_FALSE(motor.tiene("Addenda"));
  // No page list handed over means the template prints its default pages; lists appear only when
  // an acknowledgment, addenda or Carta Porte page is added.
  EXPECT_FALSE(motor.paginas.has_value());
  // The data view is pointed at this connection name. The row table checked later is recorded
  // under "cfdRvDatasetConn40", spelled as it stands.
  EXPECT_EQ(motor.conexiones["DataView1"], "cfdRvDataSetConn40");
}

// A document without tfd:TimbreFiscalDigital leaves every stamp parameter unset. CadOriginal is
// the exception: it is still set, with an empty value, and no QR bitmap is produced.
TEST_F(Reporte40, UnstampedDocumentHasNoStampParametersNorQr) {
  ASSERT_TRUE(ImprimeFixture("conceptos.xml"));
  // CFDIRelacionados is in this list because the conceptos fixture has no related documents, so
  // that parameter is skipped as well.
  for (const char* p : {"UUID", "FechaTimbrado", "RfcProvCertif", "Leyenda", "NoCertificadoSAT", "SelloSAT",
                        "CFDIRelacionados"}) {
    EXPECT_FALSE(motor.tiene(p)) << p;
  }
  EXPECT_EQ(motor.param("CadOriginal"), "");
  // tiene separates "set to empty" from "never set"; param alone would return "" in both cases.
  EXPECT_TRUE(motor.tiene("CadOriginal"));
  EXPECT_EQ(motor.imagenes.count("Report2.MainPage.QRCode"), 0u);
}

// One currency case: the Moneda attribute written into the fixture, the Total written into it, the
// expected words for TotalTxt, and the expected Moneda parameter.
struct CasoMoneda {
  const char* moneda;
  const char* total;
  const char* totalTxt;
  const char* parametroMoneda;  // nullptr: not set
};

class Moneda40 : public Reporte40, public ::testing::WithParamInterface<CasoMoneda> {};

TEST_P(Moneda40, TotalInWordsFollowsTheCurrency) {
  const CasoMoneda& c = GetParam();
  // Carga takes a list of (search, replacement) text pairs applied to the fixture before loading.
  // This lets one fixture serve every currency and amount.
  TCFD40 doc;
  ASSERT_TRUE(Carga(doc, "factura.xml", {{"Moneda=\"MXN\"", std::string("Moneda=\"") + c.moneda + "\""},
                                         {"Total=\"100\"", std::string("Total=\"") + c.total + "\""}}));
  Imprime(doc);
  EXPECT_EQ(motor.param("TotalTxt"), c.totalTxt);
  // Only non-MXN currencies produce a Moneda parameter, upper-cased and in parentheses; "usd"
  // becomes "(USD)".
  if (c.parametroMoneda) EXPECT_EQ(motor.param("Moneda"), c.parametroMoneda);
  else EXPECT_FALSE(motor.tiene("Moneda"));
  // Only the copy is adjusted.
  EXPECT_EQ(doc.Datos().Moneda(), c.moneda);
}

// The amount in words follows the currency, matched case-insensitively. With GBP the currency word
// is empty, which leaves two blanks. "1234.56" gives "UN MIL DOSCIENTOS TREINTA Y CUATRO ...
// 56/100". "0.5" gives "CERO ... 50/100", and text that is not a number prints as "CERO ...
// 00/100".
INSTANTIATE_TEST_SUITE_P(
    Casos, Moneda40,
    ::testing::Values(CasoMoneda{"MXN", "100", "(CIEN PESOS 00/100 M.N.)", nullptr},
                      CasoMoneda{"usd", "100", "(CIEN DOLARES 00/100 USD)", "(USD)"},
                      CasoMoneda{"GBP", "100", "(CIEN  00/100 GBP)", "(GBP)"},
                      CasoMoneda{"EUR", "1234.56", "(UN MIL DOSCIENTOS TREINTA Y CUATRO EUROS 56/100 EUR)", "(EUR)"},
                      CasoMoneda{"mxn", "0.5", "(CERO PESOS 50/100 M.N.)", nullptr},
                      CasoMoneda{"MXN", "no es numero", "(CERO PESOS 00/100 M.N.)", nullptr}));

// TipoCambio is injected next to the currency attribute; the parameter wraps the raw value as
// "(Tipo de Cambio : 17.25)".
TEST_F(Reporte40, ExchangeRateOnlyWhenPresent) {
  ASSERT_TRUE(ImprimeFixture("factura.xml", {{"Moneda=\"MXN\"", "Moneda=\"USD\" TipoCambio=\"17.25\""}}));
  EXPECT_EQ(motor.param("TipoCambio"), "(Tipo de Cambio : 17.25)");
}

// Rows are numbered across all tax kinds in one sequence. The two federal retentions take rows 0
// and 1 with "(retencion)" as rate, the federal transfer takes row 2 with its base in the name,
// and the local ISN retention follows at row 3, with its rate shown as "2.00%". Nothing is set
// past the last row.
TEST_F(Reporte40, TaxRowsNumberFederalRetentionsTransfersThenLocalTaxes) {
  ASSERT_TRUE(ImprimeFixture("factura.xml"));
  EsperaParametros({
      {"Impuesto0", "001 (ISR)"},
      {"Tasa0", "(retencion)"},
      {"Importe0", "$ 100.00"},
      {"Impuesto1", "002 (IVA)"},
      {"Tasa1", "(retencion)"},
      {"Importe1", "$ 106.67"},
      {"Impuesto2", "002 (IVA) Base 1000.00"},
      {"Tasa2", "Tasa 0.160000"},
      {"Importe2", "$ 160.00"},
      {"Impuesto3", "ISN"},
      {"Tasa3", "2.00%"},
      {"Importe3", "$ 20.00"},
      {"Complemento",
       "ESTE DOCUMENTO TIENE EL SIGUIENTE COMPLEMENTO FISCAL :\r\n\r\n[COMPLEMENTO IMPUESTOS LOCALES V1.0]\r\n"
       "Impuesto Local Retenido : ISN\tTasa de Retencion : 2.00\tImporte : 20.00\r\n"
       "Total de Retenciones : 20.00\tTotal de Traslados : 0.00"},
  });
  // Impuesto4 is absent rather than empty: unused rows are never cleared, they are simply not
  // written.
  EXPECT_FALSE(motor.tiene("Impuesto4"));
}

TEST_F(Reporte40, LocalTaxesAloneStartAtRowZeroRetentionsFirst) {
  // The XML comment between the two retentions must not become a row or shift the numbering. The
  // whole block is replaced with nothing below, so only local taxes remain.
  const std::string federales =
      R"(<cfdi:Impuestos TotalImpuestosRetenidos="206.67" TotalImpuestosTrasladados="160.00">
    <cfdi:Retenciones>
      <cfdi:Retencion Impuesto="001" Importe="100.00"/>
      <!-- a comment between the rows -->
      <cfdi:Retencion Impuesto="002" Importe="106.67"/>
    </cfdi:Retenciones>
    <cfdi:Traslados>
      <cfdi:Traslado Base="1000.00" Impuesto="002" TipoFactor="Tasa" TasaOCuota="0.160000" Importe="160.00"/>
    </cfdi:Traslados>
  </cfdi:Impuestos>)";
  // The second pair puts a local transfer ahead of the local retention in the XML, yet the
  // expected rows list the retention first. Retentions are gathered before transfers whatever
  // their document order.
  ASSERT_TRUE(ImprimeFixture(
      "factura.xml",
      {{federales, ""},
       {R"(<implocal:RetencionesLocales ImpLocRetenido="ISN" TasadeRetencion="2.00" Importe="20.00"/>)",
        R"(<implocal:TrasladosLocales ImpLocTrasladado="ISH" TasadeTraslado="3" Importe="1.5"/>
           <implocal:RetencionesLocales ImpLocRetenido="ISN" TasadeRetencion="2.00" Importe="20.00"/>)"}}));
  // Local rates get a percent sign appended ("3" gives "3%"), and amounts are reformatted as money
  // ("1.5" gives "$ 1.50"). The complement summary checked next keeps the raw "3" and "1.5".
  EsperaParametros({{"Impuesto0", "ISN"}, {"Tasa0", "2.00%"}, {"Importe0", "$ 20.00"},
                    {"Impuesto1", "ISH"}, {"Tasa1", "3%"},    {"Importe1", "$ 1.50"}});
  EXPECT_FALSE(motor.tiene("Impuesto2"));
  EXPECT_NE(motor.param("Complemento").find("Impuesto Local Retenido : ISN\tTasa de Retencion : 2.00\tImporte : 20.00"
                                            "\r\nImpuesto Local Trasladado : ISH\tTasa de Traslado : 3\tImporte : 1.5"
                                            "\r\nTotal de Retenciones"),
            std::string::npos)
      << motor.param("Complemento");
}

// A legend with two blanks is added after RfcProvCertif, so it enters the original string between
// the provider RFC and the seal.
TEST_F(Reporte40, OriginalStringShowsBlanksAsMiddleDots) {
  ASSERT_TRUE(ImprimeFixture("factura.xml", {{"RfcProvCertif=\"SPR190613I52\"",
                                              "RfcProvCertif=\"SPR190613I52\" Leyenda=\"ABC  DEF\""}}));
  // The run of two blanks in "ABC  DEF" shows as a single middle dot in CadOriginal, while the
  // Leyenda parameter below keeps both blanks.
  EXPECT_EQ(motor.param("CadOriginal"),
            "||1.1|AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE|2023-05-01T10:21:00|SPR190613I52|ABC·DEF|"
            "SELLOCFDIABCDEFGHQWERTYUI|30001000000400002495||");
  EXPECT_EQ(motor.param("Leyenda"), "\r\nLeyenda : ABC  DEF");
}

// The QR bitmap is handed to the QRCode image at 200 by 200 pixels.
TEST_F(Reporte40, QrCodeOfAStampedDocument) {
  ASSERT_TRUE(ImprimeFixture("factura.xml"));
  ASSERT_EQ(motor.imagenes.count("Report2.MainPage.QRCode"), 1u);
  const report::Image& img = motor.imagenes["Report2.MainPage.QRCode"];
  EXPECT_EQ(img.width, 200);
  EXPECT_EQ(img.height, 200);
  EXPECT_TRUE(img.valid());
  // The payload chains the UUID, issuer RFC, receiver RFC and total (tt=100). fe is the last eight
  // characters of the Sello, "QWERTYUI" out of "SELLOCFDIABCDEFGHQWERTYUI".
  EXPECT_EQ(qr.QRCode.code,
            "https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx?&id=AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"
            "&re=EKU9003173C9&rr=XAXX010101000&tt=100&fe=QWERTYUI");
}

// The hospital fixture carries a marker that gets a second QR image and a HumanRead parameter.
// Folio_Hospital is then not set as a parameter.
TEST_F(Reporte40, HospitalMarkerGetsItsOwnQrAndHidesTheGenericAddenda) {
  ASSERT_TRUE(ImprimeFixture("hospital.xml"));
  ASSERT_EQ(motor.imagenes.count("Report2.MainPage.QRCodeHospital"), 1u);
  EXPECT_EQ(motor.param("HumanRead"), "HOSP-000123");
  EXPECT_FALSE(motor.tiene("Folio_Hospital"));
  // The stamp's symbol is handed over first; the marker's is painted over the shared bitmap after.
  EXPECT_LT(motor.posicion("setBitmapImage Report2.MainPage.QRCode"),
            motor.posicion("setBitmapImage Report2.MainPage.QRCodeHospital"));
}

TEST_F(Reporte40, LogoOnlyWhenTheFileExists) {
  TCFD40 doc;
  ASSERT_TRUE(Carga(doc, "factura.xml"));
  Imprime(doc, "", TDestino40::rdFile40, Dato("no-existe.bmp"));
  EXPECT_EQ(motor.archivosDeImagen.count("Report2.MainPage.Bitmap1"), 0u);
  EXPECT_EQ(motor.ejecuciones, 1);
  EXPECT_EQ(mensajes.avisos,
            (std::vector<std::string>{"logo \"" + Dato("no-existe.bmp") + "\" not found; printed without it"}));
  // The warnings are cleared so that the later empty check covers only the third run.
  mensajes.avisos.clear();
  Imprime(doc, "", TDestino40::rdFile40, Dato("Catalogo.ini"));
  EXPECT_EQ(motor.archivosDeImagen["Report2.MainPage.Bitmap1"], Dato("Catalogo.ini"));
  // No logo asked for: the template keeps its own picture, and that is no news.
  Imprime(doc);
  EXPECT_TRUE(mensajes.avisos.empty());
}

// What a template or document lacks is printed without, and said in one warning each;
// the output is still produced.
struct CasoAviso {
  const char* fixture;
  std::vector<const char*> ausentes;  // components the template lacks
  bool conLogo;
  std::vector<std::string> avisos;
};

class Avisos40 : public Reporte40, public ::testing::WithParamInterface<CasoAviso> {};

TEST_P(Avisos40, EachFallbackIsOneWarning) {
  const CasoAviso& c = GetParam();
  // Marking a component Absent makes the recording engine's lookup fail for that name. The
  // page-level entry covers every image looked up on that page.
  for (const char* a : c.ausentes) motor.componentes[a] = ComponentKind::Absent;
  TCFD40 doc;
  ASSERT_TRUE(Carga(doc, c.fixture));
  // Catalogo.ini is passed only as an existing file, so that the logo is actually requested.
  Imprime(doc, "", TDestino40::rdFile40, c.conLogo ? Dato("Catalogo.ini") : "");
  EXPECT_EQ(motor.ejecuciones, 1);
  std::vector<std::string> esperados;
  for (const std::string& a : c.avisos) {
    std::string e = a;
    // Each "$T" is replaced by the template path in double quotes, matching how the unit quotes
    // names in its warnings.
    for (std::size_t p; (p = e.find("$T")) != std::string::npos;) e.replace(p, 2, "\"" + kPlantilla + "\"");
    esperados.push_back(e);
  }
  EXPECT_EQ(mensajes.avisos, esperados);
}

// When a whole page is missing, one warning covers both the logo and the QR code on it, and the
// images on it are not looked up one by one. A missing Bitmap1 warns only when a logo was
// requested. The addenda fixture is unstamped, so its case expects the stamp warning before the
// page warning.
INSTANTIATE_TEST_SUITE_P(
    Casos, Avisos40,
    ::testing::Values(
        CasoAviso{"factura.xml", {}, true, {}},
        CasoAviso{"conceptos.xml",
                  {},
                  false,
                  {"the document has no stamp (tfd:TimbreFiscalDigital); printed without UUID, QR code or stamp "
                   "original string"}},
        CasoAviso{"factura.xml",
                  {"Report2.MainPage"},
                  true,
                  {"template $T has no page \"Report2.MainPage\"; printed without the logo and the QR code"}},
        CasoAviso{"factura.xml",
                  {"Report2.MainPage.Bitmap1", "Report2.MainPage.QRCode"},
                  true,
                  {"template $T has no image \"Bitmap1\" on \"Report2.MainPage\"; printed without the logo",
                   "template $T has no image \"QRCode\" on \"Report2.MainPage\"; printed without the QR code"}},
        // Without a logo asked for, a template without "Bitmap1" is no news.
        CasoAviso{"factura.xml", {"Report2.MainPage.Bitmap1"}, false, {}},
        CasoAviso{"acuse.xml",
                  {"Report2.Acuse"},
                  false,
                  {"template $T has no page \"Report2.Acuse\"; the cancellation acknowledgment is not printed"}},
        CasoAviso{"addenda.xml",
                  {"Report2.Addenda"},
                  false,
                  {"the document has no stamp (tfd:TimbreFiscalDigital); printed without UUID, QR code or stamp "
                   "original string",
                   "template $T has no page \"Report2.Addenda\"; the addenda is not printed"}},
        CasoAviso{"cartaporte.xml",
                  {"Report2.CartaPorte"},
                  false,
                  {"template $T has no page \"Report2.CartaPorte\"; the Carta Porte is not printed"}}));

// estatus is written into the acknowledgment's EstatusUUID element; impreso is the expected
// parameter value.
struct CasoAcuse {
  const char* estatus;
  const char* impreso;
};

class Acuse40 : public Reporte40, public ::testing::WithParamInterface<CasoAcuse> {};

TEST_P(Acuse40, AcknowledgmentPageWinsOverTheAddenda) {
  // The fixture's status 999 is replaced by the case's value before loading.
  ASSERT_TRUE(ImprimeFixture("acuse.xml", {{"<EstatusUUID>999<", std::string("<EstatusUUID>") + GetParam().estatus + "<"}}));
  EXPECT_EQ(motor.param("EstatusUUID"), GetParam().impreso);
  EXPECT_EQ(motor.param("FechaCancelacion"), "2023-06-01  12:30:00");
  EXPECT_EQ(motor.param("SelloAcuseSAT"), "SELLOACUSE==");
  ASSERT_TRUE(motor.paginas.has_value());
  // The acknowledgment page is added after the main page, and no Addenda parameter is set even
  // though the acuse fixture prints no addenda page.
  EXPECT_EQ(*motor.paginas, (std::vector<std::string>{"Report2.MainPage", "Report2.Acuse"}));
  EXPECT_FALSE(motor.tiene("Addenda"));
}

// Codes 201 to 205 get their text appended after a dot. An unknown code (999) and an empty status
// pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Casos, Acuse40,
                         ::testing::Values(CasoAcuse{"999", "999"},
                                           CasoAcuse{"201", "201.Solicitud de cancelacion enviada"},
                                           CasoAcuse{"202", "202.Solicitud de cancelacion enviada nuevamente"},
                                           CasoAcuse{"203", "203.UUID No encontrado"},
                                           CasoAcuse{"204", "204.UUID No aplicable a cancelacion"},
                                           CasoAcuse{"205", "205.UUID No existe o no lo ha recibido el SAT"},
                                           CasoAcuse{"", ""}));

// The dump shows each element as "[prefix:name]" and each attribute as "name  =  value", followed
// by CRLF. Each nesting level adds a "|\t" prefix, so attributes of prov:Linea, two levels down,
// start with three of them.
TEST_F(Reporte40, AddendaPageAndDump) {
  ASSERT_TRUE(ImprimeFixture("addenda.xml"));
  ASSERT_TRUE(motor.paginas.has_value());
  EXPECT_EQ(*motor.paginas, (std::vector<std::string>{"Report2.MainPage", "Report2.Addenda"}));
  EXPECT_EQ(motor.param("Addenda"),
            "[cfdi:Addenda]\r\n|\t[prov:Pedido]\r\n|\t|\tNumero  =  PO-77\r\n|\t|\t[prov:Linea]\r\n"
            "|\t|\t|\tSKU  =  X1\r\n");
}

// Replacing the empty complement with a detallista element makes the dump start at
// cfdi:Complemento instead of the addenda. The namespace declaration is dumped as an ordinary
// attribute.
TEST_F(Reporte40, DetallistaDumpsTheComplementElement) {
  ASSERT_TRUE(ImprimeFixture("addenda.xml", {{"<cfdi:Complemento/>",
                                              R"(<cfdi:Complemento><detallista:detallista xmlns:detallista="http://www.sat.gob.mx/detallista" documentStatus="ORIGINAL"/></cfdi:Complemento>)"}}));
  EXPECT_EQ(motor.param("Addenda"),
            "[cfdi:Complemento]\r\n|\t[detallista:detallista]\r\n|\t|\txmlns:detallista  =  "
            "http://www.sat.gob.mx/detallista\r\n|\t|\tdocumentStatus  =  ORIGINAL\r\n");
}

// Erasing the entry from the engine's component map makes the page unavailable. The unit then
// hands over no page list, yet it still sets the Addenda text.
TEST_F(Reporte40, ExtraPageOnlyWhenTheTemplateHasIt) {
  motor.componentes.erase("Report2.Addenda");
  ASSERT_TRUE(ImprimeFixture("addenda.xml"));
  EXPECT_FALSE(motor.paginas.has_value());
  EXPECT_TRUE(motor.tiene("Addenda"));
}

// With the main page gone, its slot in the list is an empty string, so the extra page keeps second
// position.
TEST_F(Reporte40, WithoutMainPageTheExtraPagePrintsAlone) {
  motor.componentes.erase("Report2.MainPage");
  ASSERT_TRUE(ImprimeFixture("addenda.xml"));
  ASSERT_TRUE(motor.paginas.has_value());
  EXPECT_EQ(*motor.paginas, (std::vector<std::string>{"", "Report2.Addenda"}));
  // Nothing on a missing page is looked up.
  EXPECT_EQ(motor.posicion("findComponent Report2.MainPage.Bitmap1"), -1);
  EXPECT_EQ(motor.posicion("findComponent Report2.MainPage.QRCode"), -1);
}

// Carta Porte adds its own page after the main page, and the addenda page still follows it.
TEST_F(Reporte40, CartaPortePrintsAfterTheMainPageAndTheAddendaStill) {
  ASSERT_TRUE(ImprimeFixture("cartaporte.xml"));
  ASSERT_TRUE(motor.paginas.has_value());
  // The addenda is not dropped for the Carta Porte: its page follows.
  EXPECT_EQ(*motor.paginas, (std::vector<std::string>{"Report2.MainPage", "Report2.CartaPorte", "Report2.Addenda"}));
  EXPECT_TRUE(motor.tiene("Addenda"));
  // Its texts and QR code (the texts themselves are the Carta Porte module's).
  for (const char* p : {"Header", "Ubicaciones", "Mercancias", "Mercancia", "CveTransporte", "FiguraTransporte"}) {
    // Each Carta Porte text is checked only for starting with an RTF header, via rfind at position
    // 0.
    EXPECT_EQ(motor.param(p).rfind("{\\rtf1\\ansi", 0), 0u) << p;
  }
  EXPECT_NE(motor.param("Header").find("Transporte Internacional: No"), std::string::npos);
  EXPECT_EQ(motor.param("CveTransporteTitle"), "AUTOTRANSPORTE");
  EXPECT_EQ(motor.imagenes.count("Report2.CartaPorte.QRCodeCP"), 1u);
  // qr keeps only the last payload encoded, so it holds the Carta Porte payload, not the stamp's.
  // The order check below proves the main page's bitmap was handed over before the shared
  // generator was reused.
  EXPECT_EQ(qr.QRCode.code, TCodigoDeBarras::payloadQRCodeCP("CCC12345-1234-1234-1234-123456789012",
                                                             "2024-03-01T09:00:00", "2024-03-01T08:05:00"));
  // The main page's QR code was handed over before the shared bitmap was repainted.
  EXPECT_LT(motor.posicion("setBitmapImage Report2.MainPage.QRCode"),
            motor.posicion("setBitmapImage Report2.CartaPorte.QRCodeCP"));
}

// The Nota element in the Carta Porte fixture is swapped for an acknowledgment. The acknowledgment
// page then replaces the addenda page in third position, and no Addenda text is set.
TEST_F(Reporte40, AcknowledgmentThenCartaPorte) {
  const std::string acuse =
      R"(<Acuse Fecha="2023-06-01T12:30:00"><Folios><EstatusUUID>201</EstatusUUID></Folios></Acuse>)";
  ASSERT_TRUE(ImprimeFixture("cartaporte.xml", {{R"(<Nota Texto="Entregar en anden 3"/>)", acuse}}));
  EXPECT_EQ(*motor.paginas, (std::vector<std::string>{"Report2.MainPage", "Report2.CartaPorte", "Report2.Acuse"}));
  EXPECT_EQ(motor.param("EstatusUUID"), "201.Solicitud de cancelacion enviada");
  EXPECT_FALSE(motor.tiene("Addenda"));
}

// A generic addenda can override ordinary parameters such as Folio and add new ones, including
// names with blanks. CondicionesVenta still comes from the argument to Imprime, and CadOriginal
// still comes from the stamp.
TEST_F(Reporte40, GenericAddendaOverridesParametersButNotTheOriginalStringNorSalesConditions) {
  TCFD40 doc;
  ASSERT_TRUE(Carga(doc, "generica.xml"));
  Imprime(doc, "Pago a 30 dias");
  EXPECT_EQ(motor.param("Folio"), "F-OTRO");
  EXPECT_EQ(motor.param("NotaPie"), "segunda");
  EXPECT_EQ(motor.param("Texto Libre"), "con blancos");
  EXPECT_EQ(motor.param("CondicionesVenta"), "Pago a 30 dias");
  EXPECT_EQ(motor.param("CadOriginal"),
            "||1.1|AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE|2023-05-01T10:21:00|SPR190613I52|SELLO|30001000000400002495||");
  // A generic addenda is no extra page.
  EXPECT_FALSE(motor.paginas.has_value());
  EXPECT_FALSE(motor.tiene("Addenda"));
  // The data come after every other parameter but the last two.
  EXPECT_LT(motor.posicion("setParam Complemento"), motor.posicion("setParam NotaPie"));
  EXPECT_LT(motor.posicion("setParam NotaPie"), motor.posicion("setParam CadOriginal"));
}

// Changing the addenda's namespace makes it unrecognisable. The run stops with xml::Failure, whose
// message must mention "Addenda", before any execute, and the template ends closed.
TEST_F(Reporte40, GenericAddendaThatIsNotOneEndsTheRunNamingTheProblem) {
  TCFD40 doc;
  ASSERT_TRUE(Carga(doc, "generica.xml", {{"https://tezmora.mx/generica", "urn:otra"}}));
  try {
    Imprime(doc);
    FAIL() << "printed";
  } catch (const xml::Failure& e) {
    EXPECT_NE(std::string(e.what()).find("Addenda"), std::string::npos) << e.what();
  }
  EXPECT_EQ(motor.ejecuciones, 0);
  EXPECT_FALSE(motor.abierto);
}

// A template path that names no file throws PlantillaNoEncontrada carrying the path. The same text
// is reported once to the message sink and the engine records no call at all.
TEST_F(Reporte40, MissingTemplateTellsTheUserAndTouchesNothing) {
  TCFD40 doc;
  ASSERT_TRUE(Carga(doc, "factura.xml"));
  const std::string falta = Dato("no-existe.xml");
  try {
    unidad.ExportaPDF(doc, "/tmp/x.pdf", falta, "", "", TDestino40::rdFile40);
    FAIL() << "no exception";
  } catch (const PlantillaNoEncontrada& e) {
    EXPECT_EQ(e.Plantilla(), falta);
    EXPECT_EQ(std::string(e.what()), "No se encontro la plantilla\r\n" + falta);
  }
  EXPECT_EQ(mensajes.errores, (std::vector<std::string>{"No se encontro la plantilla\r\n" + falta}));
  EXPECT_TRUE(motor.llamadas.empty());
  // A folder is no template either.
  EXPECT_THROW(unidad.ExportaPDF(doc, "/tmp/x.pdf", TEZMORA_TEST_DATA, "", "", TDestino40::rdFile40),
               PlantillaNoEncontrada);
  EXPECT_THROW(unidad.ExportaPDF(doc, "/tmp/x.pdf", "", "", "", TDestino40::rdFile40), PlantillaNoEncontrada);
  EXPECT_TRUE(motor.llamadas.empty());
}

// Printing to a file sets the output file to the given path and also selects it as the printer
// name.
TEST_F(Reporte40, RunOrderAndDestination) {
  TCFD40 doc;
  ASSERT_TRUE(Carga(doc, "factura.xml"));
  unidad.ExportaPDF(doc, "/tmp/salida.pdf", kPlantilla, "", "", TDestino40::rdFile40);
  EXPECT_EQ(motor.destino, report::Destination::File);
  EXPECT_EQ(motor.archivoDeSalida, "/tmp/salida.pdf");
  EXPECT_EQ(motor.plantilla, kPlantilla);
  EXPECT_EQ(motor.impresora, "/tmp/salida.pdf");
  // Every run starts with setDestination, open and clearParams in that order. It ends with execute
  // then close, so parameters from a previous run are wiped before any new ones are set.
  const std::vector<std::string> inicio(motor.llamadas.begin(), motor.llamadas.begin() + 3);
  EXPECT_EQ(inicio, (std::vector<std::string>{"setDestination", "open", "clearParams"}));
  EXPECT_EQ(motor.llamadas.back(), "close");
  EXPECT_EQ(motor.llamadas[motor.llamadas.size() - 2], "execute");
  // Images are set first, then the data connection, then the printer, and only then the
  // parameters. Within the parameters the stamp comes before Complemento, then CadOriginal, then
  // CondicionesVenta.
  EXPECT_LT(motor.posicion("setBitmapImage Report2.MainPage.QRCode"), motor.posicion("setConnectionName DataView1"));
  EXPECT_LT(motor.posicion("setConnectionName DataView1"), motor.posicion("selectPrinter"));
  EXPECT_LT(motor.posicion("selectPrinter"), motor.posicion("setParam Version"));
  EXPECT_LT(motor.posicion("setParam SelloSAT"), motor.posicion("setParam Complemento"));
  EXPECT_LT(motor.posicion("setParam Complemento"), motor.posicion("setParam CadOriginal"));
  EXPECT_LT(motor.posicion("setParam CadOriginal"), motor.posicion("setParam CondicionesVenta"));

  // The call log is cleared so that the printer run is checked on its own.
  motor.llamadas.clear();
  // For a printer destination the first argument is the printer name and no output file is set.
  // Preview likewise ignores the given file name.
  unidad.ExportaPDF(doc, "Impresora de oficina", kPlantilla, "", "", TDestino40::rdPrinter40);
  EXPECT_EQ(motor.destino, report::Destination::Printer);
  EXPECT_EQ(motor.archivoDeSalida, "");
  EXPECT_EQ(motor.impresora, "Impresora de oficina");
  unidad.ExportaPDF(doc, "x.pdf", kPlantilla, "", "", TDestino40::rdPreview40);
  EXPECT_EQ(motor.destino, report::Destination::Preview);
  EXPECT_EQ(motor.archivoDeSalida, "");
}

// Each case builds its own engine and unit, so a failed case leaves nothing behind for the next
// one. acuse.xml is used so that the Report2.Acuse page is looked up. A component of the wrong
// kind throws InvalidComponentType, stops the run before execute and leaves the template closed.
TEST_F(Reporte40, ComponentOfTheWrongKindEndsTheRunAndClosesTheTemplate) {
  for (const char* nombre : {"Report2.MainPage.QRCode", "DataView1", "Report2.Acuse"}) {
    SCOPED_TRACE(nombre);
    MotorGrabador m;
    m.componentes[nombre] = ComponentKind::Other;
    TPDFUnit40 u{m, catalogo, qr, addenda, mensajes};
    TCFD40 doc;
    ASSERT_TRUE(Carga(doc, "acuse.xml"));
    EXPECT_THROW(u.ExportaPDF(doc, "/tmp/x.pdf", kPlantilla, "", "", TDestino40::rdFile40),
                 report::InvalidComponentType);
    EXPECT_EQ(m.ejecuciones, 0);
    EXPECT_FALSE(m.abierto);
  }
}

// The lowercase currency and the unstamped document are the two paths that adjust what gets
// printed. The loaded document's XML text must still match exactly before and after printing.
TEST_F(Reporte40, OnlyThePrivateCopyChanges) {
  TCFD40 doc;
  ASSERT_TRUE(Carga(doc, "factura.xml", {{"Moneda=\"MXN\"", "Moneda=\"usd\""}}));
  const std::string antes = doc.XMLDoc().XML();
  Imprime(doc);
  EXPECT_EQ(doc.XMLDoc().XML(), antes);
  TCFD40 conceptos;
  ASSERT_TRUE(Carga(conceptos, "conceptos.xml"));
  const std::string antesConceptos = conceptos.XMLDoc().XML();
  Imprime(conceptos);
  EXPECT_EQ(conceptos.XMLDoc().XML(), antesConceptos);
}

// The second run uses an unstamped document with no tax rows and no sale conditions, so any UUID,
// Impuesto0 or "x" left over would come from the first run.
TEST_F(Reporte40, NoParameterSurvivesFromAnEarlierRun) {
  TCFD40 doc;
  ASSERT_TRUE(Carga(doc, "factura.xml"));
  Imprime(doc, "x");
  TCFD40 otro;
  ASSERT_TRUE(Carga(otro, "conceptos.xml"));
  Imprime(otro);
  EXPECT_FALSE(motor.tiene("UUID"));
  EXPECT_FALSE(motor.tiene("Impuesto0"));
  EXPECT_EQ(motor.param("CondicionesVenta"), "");
}

// Complements --------------------------------------------------------------------------

TEST_F(Reporte40, SummaryOfTheSmallerComplements) {
  // The blocks follow the order given in the complementos fixture. Each starts with a blank line
  // and a bracketed title. Missing leyenda attributes print as empty fields, and "0042" in the
  // provider authorization prints as 42.
  ASSERT_TRUE(ImprimeFixture("complementos.xml"));
  EXPECT_EQ(motor.param("Complemento"),
            "ESTE DOCUMENTO TIENE EL SIGUIENTE COMPLEMENTO FISCAL :"
            "\r\n\r\n[COMPLEMENTO PSGECFD]\r\nNombre : Proveedor SA\t\tRFC: PRO010101AAA\tCertificado: 000123"
            "\r\nFecha Autorizacion : 2010-01-01T00:00:00\tAutorizacion No. : 42"
            "\r\n\r\n[COMPLEMENTO DONATARIAS V1.1]\r\nDonativo deducible   Numero de Autorizacion : 123"
            "    Fecha de Autorizacion : 2020-02-02"
            "\r\n\r\n[COMPLEMENTO DIVISAS V1.0]\r\nTipo de Operacion : compra"
            "\r\n\r\n[COMPLEMENTO LEYENDAS FISCALES V1.0]"
            "\r\nDisposicion Fiscal : ISR   Norma : Art. 1\r\nLeyenda : Primera"
            "\r\nDisposicion Fiscal :    Norma : \r\nLeyenda : Segunda"
            "\r\n\r\n[COMPLEMENTO VENTA DE VEHICULO USADO V1.0]"
            "\r\nMonto Adquisicion : 100000\r\nMonto Enajenacion : 90000\r\nClave Vehicular : 0012345"
            "\r\nMarca : Marca\r\nTipo : Sedan\r\nModelo : 2015\r\nNumero Motor : \r\nNumero Serie : "
            "\r\nNIV : 3VW\r\nValor : 95000");
}

// With no complement the parameter is still set, to an empty string.
TEST_F(Reporte40, WithoutComplementsComplementoIsEmpty) {
  ASSERT_TRUE(ImprimeFixture("conceptos.xml"));
  EXPECT_TRUE(motor.tiene("Complemento"));
  EXPECT_EQ(motor.param("Complemento"), "");
}

// The provider authorization must parse as a number. An empty value or "x12" stops the run with
// xml::Failure naming noAutorizacion, and the template is closed afterwards.
TEST_F(Reporte40, ProviderAuthorizationThatIsNoNumberEndsTheRun) {
  for (const char* valor : {"", "x12"}) {
    SCOPED_TRACE(valor);
    TCFD40 doc;
    ASSERT_TRUE(Carga(doc, "complementos.xml", {{"noAutorizacion=\"0042\"", std::string("noAutorizacion=\"") + valor + "\""}}));
    try {
      Imprime(doc);
      FAIL() << "printed";
    } catch (const xml::Failure& e) {
      EXPECT_NE(std::string(e.what()).find("noAutorizacion"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(motor.abierto);
  }
}

TEST_F(Reporte40, PayrollParametersAndSummaryRows) {
  TCFD40 doc;
  ASSERT_TRUE(Carga(doc, "nomina.xml"));
  // The same document is printed twice to prove that summary rows added in one run do not pile up
  // in the next.
  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez);
    Imprime(doc);
    EsperaParametros({
        {"TipoComprobante", "RECIBO DE NOMINA"},
        {"TipoNomina", "O (Nómina ordinaria)"},
        {"FechaPago", "2023-05-15"},
        {"FechaInicialPago", "2023-05-01"},
        {"FechaFinalPago", "2023-05-15"},
        {"NumDiasPagados", "15"},
        {"TotalPercepciones", "5000.00"},
        {"TotalDeducciones", "500.00"},
        {"TotalotrosPagos", "10.00"},
        {"nomEmisorCURP", "XEXX010101HNEXXXA4"},
        {"RegistroPatronal", "B5510768108"},
        {"RFCPatronOrigen", "URE180429TM6"},
        {"OrigenRecurso", "IP (Ingresos propios)"},
        {"MontoRecursoPropio", "$ 1,234.50"},
        {"nomReceptorCURP", "XEXX010101HNEXXXA4"},
        {"NumSeguridadSocial", "000000"},
        {"FechaInicioRelLaboral", "2015-01-01"},
        {"Antigedad", "P437W"},
        {"TipoContrato", "01 (Contrato de trabajo por tiempo indeterminado)"},
        {"Sindicalizado", "No"},
        {"TipoJornada", "01 (Diurna)"},
        {"TipoRegimen", "02 (Sueldos)"},
        {"NumEmpleado", "120"},
        {"Departamento", "Desarrollo"},
        {"Puesto", "Ingeniera"},
        {"RiesgoPuesto", "1 (Clase I)"},
        {"PeriodicidadPago", "04 (Quincenal)"},
        {"Banco", "002 (BANAMEX)"},
        {"CuentaBancaria", "1111111111"},
        {"SalarioBaseCotApor", "$ 490.22"},
        {"SalarioDiarioIntegrado", "$ 146.47"},
        {"ClaveEntFed", "JAL"},
        {"Complemento", ""},
    });
    // The recorded perception table holds the three perceptions from the document, followed by one
    // row per summary block, and it must total 5 rows on both passes.
    const TablaGrabada& p = motor.tablas.at("nomPercepcionesConn40");
    // The document's three perceptions, then one row per summary block (none carried over
    // from the earlier run).
    ASSERT_EQ(p.filas.size(), 5u);
    EXPECT_EQ(p.valor(3, "Concepto"),
              "JUBILACION PENSION RETIRO\r\nTotal Una Exhibicion : $ 500.00\r\nTotal Parcialidad : \r\n"
              "Monto Diario : $ 10.00\r\nIngreso Acumulable : $ 400.00\r\nIngreso No Acumulable : $ 100.00");
    EXPECT_EQ(p.valor(4, "Concepto"),
              "SEPARACION INDEMNIZACION\r\nTotal Pagado : $ 500.00\r\nNumero de Años Servicio : 12\r\n"
              "Ultimo Sueldo Mensual Ordinario : $ 9,000.00\r\nIngreso Acumulable : $ 400.00\r\n"
              "Ingreso No Acumulable : $ 100.00");
    // Summary rows carry only the Concepto text; the other columns are empty.
    for (const char* col : {"TipoPercepcion", "Clave", "ImporteGravado", "ImporteExento"}) {
      EXPECT_EQ(p.valor(3, col), "") << col;
      EXPECT_EQ(p.valor(4, col), "") << col;
    }
  }
  // The rows were added to the document's payroll object, not to the document.
  EXPECT_EQ(doc.XMLDoc().XML().find("JUBILACION PENSION RETIRO"), std::string::npos);
}

// Payment parameters come from the first Pago. Totals absent from the document print as empty,
// while those present are formatted as money. Moneda gets "(XXX)" because the payment document's
// currency is not MXN.
TEST_F(Reporte40, PaymentParametersFromTheFirstPago) {
  ASSERT_TRUE(ImprimeFixture("pagos.xml"));
  EsperaParametros({
      {"TotalRetencionesIVA", "$ 10.00"},
      {"TotalRetencionesISR", ""},
      {"TotalRetencionesIEPS", ""},
      {"TotalTrasladosBaseIVA16", "$ 1,000.00"},
      {"TotalTrasladosImpuestoIVA16", "$ 160.00"},
      {"TotalTrasladosBaseIVA8", ""},
      {"TotalTrasladosImpuestoIVA8", ""},
      {"TotalTrasladosBaseIVA0", ""},
      {"TotalTrasladosImpuestoIVA0", ""},
      {"TotalTrasladosBaseIVAExento", ""},
      {"MontoTotalPagos", "$ 1,160.00"},
      {"FechaPago", "2023-05-31T12:00:00"},
      {"FormaDePagoP", "03"},
      {"MonedaP", "MXN"},
      {"TipoCambioP", "1"},
      {"Monto", "$ 1,160.00"},
      {"NumOperacion", "42"},
      {"RfcEmisorCtaOrd", "BSM970519DU8"},
      {"NomBancoOrdExt", ""},
      {"CtaOrdenante", "1234567890"},
      {"RfcEmisorCtaBen", ""},
      {"CtaBeneficiario", ""},
      {"TipoCadPago", ""},
      {"CertPago", ""},
      {"CadPago", "Cadena de Pago : CADENA\r\n"},
      {"ImpuestosP",
       "Impuesto Retenido:    Impuesto: 002 (IVA)   Importe: $ 10.00\r\n"
       "Impuesto Trasladado:    Base: $ 1,000.00   Impuesto: 002 (IVA)   Tipo Factor: Tasa   TasaOCuota: 0.160000"
       "   Importe: $ 160.00\r\n"},
      // The payment tax text replaces the local-tax summary.
      {"Complemento",
       "ESTE DOCUMENTO TIENE EL SIGUIENTE COMPLEMENTO FISCAL :Impuesto Retenido:    Impuesto: 002 (IVA)   "
       "Importe: $ 10.00\r\nImpuesto Trasladado:    Base: $ 1,000.00   Impuesto: 002 (IVA)   Tipo Factor: Tasa   "
       "TasaOCuota: 0.160000   Importe: $ 160.00\r\n"},
      {"Moneda", "(XXX)"},
  });
  // SelloPago is not set when the pago has no payment seal.
  EXPECT_FALSE(motor.tiene("SelloPago"));
  // The related-documents table gets one row per DoctoRelacionado in the document, here two.
  const TablaGrabada& d = motor.tablas.at("RDPConn20");
  ASSERT_EQ(d.filas.size(), 2u);
  EXPECT_EQ(d.valor(0, "IdDocumento"), "bfc36522-4b8e-45c4-8f14-d11b289f9eb7");
  EXPECT_EQ(d.valor(1, "IdDocumento"), "00000000-0000-0000-0000-000000000002");
}

// With the payment taxes removed, ImpuestosP is empty and Complemento is empty too. The local-tax
// summary is still not printed, because a present Pago replaces it.
TEST_F(Reporte40, PaymentWithoutTaxesLeavesComplementoEmpty) {
  const std::string impuestosP =
      R"(<pago20:ImpuestosP>
          <pago20:RetencionesP><pago20:RetencionP ImpuestoP="002" ImporteP="10"/></pago20:RetencionesP>
          <pago20:TrasladosP><pago20:TrasladoP BaseP="1000" ImpuestoP="002" TipoFactorP="Tasa" TasaOCuotaP="0.160000" ImporteP="160"/></pago20:TrasladosP>
        </pago20:ImpuestosP>)";
  ASSERT_TRUE(ImprimeFixture("pagos.xml", {{impuestosP, ""}}));
  EXPECT_EQ(motor.param("ImpuestosP"), "");
  EXPECT_EQ(motor.param("Complemento"), "");
}

TEST_F(Reporte40, PaymentsWithoutPagoKeepTheSummaryAndHaveNoRows) {
  TCFD40 doc;
  ASSERT_TRUE(Carga(doc, "pagos.xml"));
  // Drop every Pago from the loaded text.
  std::string texto = doc.XMLDoc().XML();
  // The search text includes the trailing blank so that it matches the first "<pago20:Pago " and
  // not "<pago20:Pagos". Cutting from there to the end of the last closing tag removes every Pago.
  const auto a = texto.find("<pago20:Pago ");
  const auto b = texto.rfind("</pago20:Pago>") + std::string("</pago20:Pago>").size();
  texto.erase(a, b - a);
  TCFD40 sinPago;
  // The cut text is loaded into a fresh document, which leaves the original untouched.
  ASSERT_TRUE(sinPago.LoadFromString(texto)) << sinPago.LastError();
  Imprime(sinPago);
  EXPECT_EQ(motor.param("MontoTotalPagos"), "$ 1,160.00");
  // Without a Pago, the per-payment parameters are not set, the totals remain, and Complemento
  // falls back to the local-tax summary.
  EXPECT_FALSE(motor.tiene("FechaPago"));
  EXPECT_FALSE(motor.tiene("ImpuestosP"));
  EXPECT_EQ(motor.param("Complemento").rfind("ESTE DOCUMENTO TIENE EL SIGUIENTE COMPLEMENTO FISCAL :\r\n\r\n"
                                             "[COMPLEMENTO IMPUESTOS LOCALES V1.0]", 0),
            0u);
  EXPECT_TRUE(motor.tablas.at("RDPConn20").filas.empty());
}

TEST_F(Reporte40, PayrollAndPaymentsShareFechaPagoAndThePaymentWins) {
  TCFD40 doc;
  const std::string nomina = LeeArchivo(Dato("nomina.xml"));
  // The payroll element is copied out of the payroll fixture and spliced in ahead of the payments
  // block. Its namespace declaration is added to the root so that the combined document loads.
  const auto a = nomina.find("<nomina12:Nomina ");
  const auto b = nomina.find("</nomina12:Nomina>") + std::string("</nomina12:Nomina>").size();
  ASSERT_TRUE(Carga(doc, "pagos.xml",
                    {{"<pago20:Pagos Version", nomina.substr(a, b - a) + "<pago20:Pagos Version"},
                     {"xmlns:implocal=", "xmlns:nomina12=\"http://www.sat.gob.mx/nomina12\" xmlns:implocal="}}));
  Imprime(doc);
  // Both complements set FechaPago. The payment value is expected, not the payroll's "2023-05-15",
  // so the payment parameters are written after the payroll ones.
  EXPECT_EQ(motor.param("FechaPago"), "2023-05-31T12:00:00");
  EXPECT_EQ(motor.param("TipoComprobante"), "RECIBO DE NOMINA");
  EXPECT_EQ(motor.tablas.at("nomPercepcionesConn40").filas.size(), 5u);
  EXPECT_EQ(motor.tablas.at("RDPConn20").filas.size(), 2u);
}

// An invoice fills the main data set with one row. The payroll and payment row sources are still
// created, empty, so tablas.at finds each of them.
TEST_F(Reporte40, RowSourcesAreEmptyForAnInvoice) {
  ASSERT_TRUE(ImprimeFixture("factura.xml"));
  EXPECT_EQ(motor.tablas.at("cfdRvDatasetConn40").filas.size(), 1u);
  for (const char* f : {"nomPercepcionesConn40", "nomDeducionesConn40", "nomIncapacidadesConn40",
                        "nomOtrosPagosConn40", "RDPConn20"}) {
    EXPECT_TRUE(motor.tablas.at(f).filas.empty()) << f;
  }
}

}  // namespace
}  // namespace tz::test
