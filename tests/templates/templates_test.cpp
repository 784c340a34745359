// The shipped templates: they open, they print realistic documents of every generation
// with the values where they belong, optional values leave no label behind, long
// documents continue over pages, and the extra pages follow the main page.
#include "samples.h"
#include "tests/common/qt_shell.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

namespace tz::templates::sample {
namespace {

using report::ComponentKind;

using tz::testing::RunCommand;
using tz::testing::ShellQuote;

std::string pdfText(const std::string& pdf) { return RunCommand("pdftotext -enc UTF-8 " + ShellQuote(pdf) + " - 2>/dev/null"); }

struct Word {
  double x0, y0, x1, y1;
  std::string text;
};

// Word boxes per page, as pdftotext -bbox gives them.
std::vector<std::vector<Word>> pdfWords(const std::string& pdf) {
  // Each `<page ` line of the -bbox markup opens a new inner vector, so the result has one entry
  // per page in page order, including pages without words.
  std::vector<std::vector<Word>> pages;
  // The trailing "-" makes pdftotext write to standard output, which is parsed line by line, and
  // its diagnostics go to /dev/null.
  std::istringstream in(RunCommand("pdftotext -bbox -enc UTF-8 " + ShellQuote(pdf) + " - 2>/dev/null"));
  // Captures xMin, yMin, xMax and yMax as signed decimals, then the word's text as it stands in
  // the markup; no entity decoding is done here.
  static const std::regex word(
      R"re(xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">(.*)</word>)re");
  for (std::string line; std::getline(in, line);) {
    if (line.find("<page ") != std::string::npos) pages.emplace_back();
    std::smatch m;
    // Word lines seen before any page element are dropped because there is no page to hold them.
    if (!pages.empty() && std::regex_search(line, m, word))
      pages.back().push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
  }
  return pages;
}

// Pairs of words drawn over each other: a layout collision. Boxes of consecutive lines
// may touch by a fraction of a point (the font's box is a little taller than its line).
std::vector<std::string> overlappingWords(const std::vector<std::vector<Word>>& pages) {
  std::vector<std::string> found;
  for (std::size_t p = 0; p < pages.size(); ++p)
    for (std::size_t i = 0; i < pages[p].size(); ++i)
      for (std::size_t j = i + 1; j < pages[p].size(); ++j) {
        const Word& a = pages[p][i];
        const Word& b = pages[p][j];
        // ox and oy are the widths of the intersection of the two boxes on each axis; a negative
        // or zero value means the boxes are apart on that axis.
        const double ox = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
        const double oy = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
        // Both overlaps must pass their thresholds: boxes sharing 0.8 pt vertically and 5 pt
        // horizontally are consecutive lines touching and are not reported, while 2 pt by 3 pt is
        // reported.
        if (ox > 0.5 && oy > 1.0)
          found.push_back("page " + std::to_string(p + 1) + ": \"" + a.text + "\" / \"" + b.text + "\"");
      }
  return found;
}

// Text lines of a laid-out page, one entry per run.
std::vector<std::string> runs(const engine::Document& doc, std::size_t page) {
  std::vector<std::string> out;
  for (const auto& item : doc.pages.at(page).items)
    if (const auto* t = std::get_if<engine::TextRun>(&item)) out.push_back(t->text.toStdString());
  return out;
}

// True as soon as any run on any page satisfies `match`; an empty document gives false.
bool hasRun(const engine::Document& doc, const std::function<bool(const std::string&)>& match) {
  for (std::size_t p = 0; p < doc.pages.size(); ++p)
    for (const std::string& r : runs(doc, p))
      if (match(r)) return true;
  return false;
}

// Page index and baseline of the first run containing `text`, or page -1.
std::pair<int, double> find(const engine::Document& doc, const std::string& text) {
  for (std::size_t p = 0; p < doc.pages.size(); ++p)
    for (const auto& item : doc.pages[p].items)
      if (const auto* t = std::get_if<engine::TextRun>(&item))
        if (t->text.toStdString().find(text) != std::string::npos) return {static_cast<int>(p), t->baseline};
  return {-1, 0};
}

// Each test gets a fresh temporary directory that QTemporaryDir deletes with the fixture, and a
// logo file written there that every layout and render call reuses.
class TemplatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT in SetUp stops the test before any layout runs without a place to write the logo.
    ASSERT_TRUE(dir_.isValid());
    logo_ = dir_.path().toStdString() + "/logo.png";
    writeLogo(logo_);
  }
  std::string out(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }

  // A new QtEngine per call, so nothing loaded by one layout can leak into the next; the same
  // fixture can lay out a document, change it and lay it out again.
  engine::Document lay(const std::string& tpl, const Document& doc) {
    engine::QtEngine e;
    return layout(e, templatePath(tpl), doc, logo_);
  }

  QTemporaryDir dir_;
  std::string logo_;
};

// ---- opening ------------------------------------------------------------------------------

TEST_F(TemplatesTest, ShippedTemplatesOpenWithTheNamesTheProgramLooksUp) {
  struct Case {
    const char* file;
    // Component names are given with their page path ("Report2.MainPage"), and the report root
    // itself is not listed.
    std::vector<std::pair<std::string, ComponentKind>> components;  // name -> kind, no root
    std::vector<std::string> bitmapsOnMain;
  };
  const std::vector<Case> cases = {
      {"factura.xml",
       {{"Report2.MainPage", ComponentKind::Page},
        {"Report2.Addenda", ComponentKind::Page},
        {"Report2.Acuse", ComponentKind::Page},
        {"Report2.CartaPorte", ComponentKind::Page},
        {"DataView1", ComponentKind::DataView}},
       {"Bitmap1", "QRCode", "QRCodeHospital"}},
      {"nomina.xml",
       {{"Report2.MainPage", ComponentKind::Page},
        {"Report2.Addenda", ComponentKind::Page},
        {"Report2.Acuse", ComponentKind::Page}},
       {"Bitmap1", "QRCode"}},
      {"pagos.xml",
       {{"Report2.MainPage", ComponentKind::Page},
        {"Report2.Addenda", ComponentKind::Page},
        {"Report2.Acuse", ComponentKind::Page}},
       {"Bitmap1", "QRCode"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The copy next to the program is the one it uses when no template is given.
    const std::string installed = std::string(TEZMORA_BIN_DIR) + "/" + c.file;
    EXPECT_TRUE(std::filesystem::exists(installed)) << installed;
    for (const std::string& path : {templatePath(c.file), installed}) {
      engine::QtEngine e;
      ASSERT_NO_THROW(e.open(path)) << path;
      // findComponent must report the expected kind for each name; a wrong kind or a missing
      // component fails this expectation for that name only.
      for (const auto& [name, kind] : c.components) EXPECT_EQ(e.findComponent(name), kind) << name;
      for (const std::string& b : c.bitmapsOnMain)
        EXPECT_EQ(e.findComponent(b, "Report2.MainPage"), ComponentKind::Bitmap) << b;
    }
  }
  // Only factura.xml has the CartaPorte page, so its QR bitmap is checked once outside the
  // per-template loop.
  engine::QtEngine e;
  e.open(templatePath("factura.xml"));
  EXPECT_EQ(e.findComponent("QRCodeCP", "Report2.CartaPorte"), ComponentKind::Bitmap);
}

// ---- printing every generation ------------------------------------------------------------

struct RenderCase {
  // Used as the case trace and as the PDF file name, so names must be unique within renderCases.
  const char* name;
  const char* tpl;
  // Built lazily inside the test loop, so each case gets its own Document.
  std::function<Document()> make;
  // Plain substrings of pdftotext output; a value split across two lines in the PDF will not match
  // unless the string itself stops at the line end.
  std::vector<std::string> expected;   // found in the PDF's text
  // Every case lists "{" here, so no brace may appear anywhere in the printed text.
  std::vector<std::string> unexpected;
};

// Takes the document by value and applies `extra` to that copy, so the sample builder's output is
// extended without changing shared state.
Document withExtra(Document d, void (*extra)(Document&)) {
  extra(d);
  return d;
}

// A function-local static: the table is built once on first call and shared by later calls.
const std::vector<RenderCase>& renderCases() {
  static const std::vector<RenderCase> cases = {
      {"factura40", "factura.xml", [] { return invoice40(); },
       {"COMERCIALIZADORA DEL BAJIO", "RFC: CBA010203XY1", "FA 10482", "2023-05-01 10:20:30",
        "MANUFACTURAS INDUSTRIALES DEL NORTE", "G03 (Gastos en general)", "C.P. 64000",
        "6F1A2B3C-4D5E-4F60-8A9B-0C1D2E3F4A5B", "RFC del PAC : SPR190613I52",
        "03 (Transferencia electrónica de", "Crédito a 30 días", "01 (No aplica)",
        "Tipo de Relacion 04 (Sustitución de los CFDI previos)", "BOM-CEN-3HP", "E48",
        "metropolitana.", "Impuesto Retenido: 002 (IVA)", "$ 17,900.00", "895.00",
        "$ 48,957.00", "- $ 895.00", "002 (IVA) Base 48062.00", "Tasa 0.160000", "$ 7,689.92", "(retencion)",
        "$ 55,679.92", "(CINCUENTA Y CINCO MIL SEISCIENTOS SETENTA Y NUEVE", "Garantía de 90 días",
        "||1.1|6F1A2B3C-4D5E-4F60-8A9B-0C1D2E3F4A5B|2023-05-01T10:21:02|SPR190613I52|",
        "Este documento es una representación impresa de un CFDI", "Página 1 de 2", "Página 2 de 2"},
       {"CUENTA DE PAGO", "APROBACIÓN", "{"}},
      {"factura40-usd", "factura.xml",
       [] { return invoice40Usd(); },
       {"TOTAL USD", "T. C. 17.2345", "MONEDA", "INFORMACIÓN GLOBAL", "Periodicidad 04 (Mensual)",
        "05 (Mayo)", "2023", "Clave de confirmación: ECVH1", "ISH-2", "ISH-7", "7.00%", "$ 71.50",
        "[COMPLEMENTO IMPUESTOS LOCALES V1.0]", "Total de Retenciones : 21.50",
        "https://hospital.example.mx/valida?id=889123", "DOLARES 92/100 USD)"},
       {"{"}},
      {"factura33", "factura.xml", [] { return invoice33(); },
       {"B 3310", "PUMPS AND VALVES INTERNATIONAL LLC", "XEXX010101000", "Residencia fiscal", "USA",
        "121585958", "P01 (Por definir)", "99 (Por definir)", "Tipo de relación: 07 (CFDI por aplicación de anticipo)",
        "1E2D3C4B-5A69-4788-96A5-B4C3D2E1F0A9", "A1B2C3D4-E5F6-4789-ABCD-EF0123456789"},
       {"Domicilio fiscal", "EXPORTACIÓN", "{"}},
      {"factura32", "factura.xml", [] { return invoice32(); },
       {"FACTURA", "Comercializadora del Bajío, S.A. de C.V.", "Régimen fiscal: Régimen General de Ley Personas Morales",
        "Av. 5 de Febrero 1803 Nave 4 Zona Industrial Benito Juárez", "Querétaro, Querétaro, México", "C.P. 76120",
        "Calle Hidalgo 45", "San Juan del Río Querétaro México", "76800", "Expedido en: Blvd. Adolfo López Mateos 2210",
        "Pago en una sola exhibición", "Transferencia electrónica", "Celaya, Guanajuato", "4321", "TOR-38-2",
        "Aduana: Nuevo Laredo", "16.00%", "$ 23,200.00", "e403f396-6a57-4625-adb4-bb436b00789f",
        "Certificado del SAT: 00001000000202529199", "||1.0|e403f396-6a57-4625-adb4-bb436b00789f|"},
       {"Uso del CFDI", "{"}},
      {"cfd22", "factura.xml", [] { return cfd22(); },
       {"Número 12345 Año 2011", "Parcialidad 1 de 3", "Motivo del descuento: Pronto pago", "CARGOS ADICIONALES",
        "Maniobras de carga y descarga", "$ 350.00", "Seguro de transporte", "$ 156.00", "- $ 500.00",
        "Este comprobante ampara el pago de una parcialidad referente al Folio Original No. C 70",
        "SELLO DIGITAL", "CADENA ORIGINAL", "||2.2|C|77|2012-05-01T10:20:30|12345|2011|ingreso|",
        "Este documento es una representación impresa de un CFD"},
       {"FOLIO FISCAL", "impresa de un CFDI", "SELLO DIGITAL DEL SAT", "{"}},
      {"nomina40", "nomina.xml", [] { return payroll40(); },
       {"RECIBO DE NÓMINA", "O (Nómina ordinaria)", "NOM 2023-18-00417", "MARIA FERNANDA LOPEZ HERNANDEZ",
        "LOHM850612MQTPRR09", "12058512345", "00417", "Ingeniera de calidad", "Ingeniería de procesos",
        "2023-09-01 al 2023-09-15", "15.000", "04 (Quincenal)", "01 (Diurna)", "P444W", "2 (Clase II)",
        "$ 1,263.45", "012 (BBVA BANCOMER)", "012680001234567891", "Y6412345106", "QUE", "PERCEPCIONES",
        "Premio por puntualidad", "Importe Pagado : $ 1,200.00", "Total de percepciones", "18500.00",
        "OTROS PAGOS", "Subsidio Al Empleo Causado :$ 0.00", "DEDUCCIONES", "Aportación a fondo de ahorro", "3615.42",
        "Días: 1", "Tipo: 02 (Enfermedad en general)", "NETO A PAGAR", "$ 14,884.58",
        "(CATORCE MIL OCHOCIENTOS OCHENTA Y CUATRO PESOS 58/100 M.N.)", "3C9E1F20-77AB-4D1E-9B3C-5D6E7F8091A2",
        "Página 1 de 1"},
       {"ORIGEN DEL RECURSO", "CURP DEL EMPLEADOR", "{"}},
      {"nomina32", "nomina.xml", [] { return payroll32(); },
       {"Industrias Metalmecánicas del Centro", "Av. de la Luz 1502", "ISR", "(retencion)",
        "$ 2,450.18", "Deducciones", "- $ 1,165.24", "9a8b7c6d-5e4f-4a3b-2c1d-0e9f8a7b6c5d",
        "Transferencia electrónica"},
       {"{"}},
      {"pagos40", "pagos.xml", [] { return payment40(); },
       {"RECIBO DE PAGO", "P (Pago)", "P 581", "CP01 (Pagos)", "PAGO 1", "2023-06-14 12:00:00",
        "SPEI 0098231", "BBA830831LJ2", "012180001234567890", "BMN930209927", "072180009876543210",
        "0B7C2A1D-8E3F-4A5B-9C6D-7E8F9A0B1C2D", "FA 10399", "FA 10482", "$ 11,600.00",
        "Impuesto Trasladado >> Base: $ 20,000.00", "IMPUESTOS DEL PAGO", "Base de traslados de IVA 16%",
        "$ 30,000.00", "Traslados de IVA 16%", "$ 4,800.00", "MONTO TOTAL DE PAGOS", "$ 34,800.00",
        "D4E5F6A7-B8C9-4DAE-8F01-23456789ABCD"},
       {"ESTE DOCUMENTO TIENE EL SIGUIENTE COMPLEMENTO FISCAL", "MONTO DEL PAGO", "Total de retenciones", "{"}},
      {"pagos33", "pagos.xml", [] { return payment33(); },
       {"P 212", "1E2D3C4B-5A69-4788-96A5-B4C3D2E1F0A9", "B 3290", "MÉTODO", "PPD", "$ 15,000.00",
        "PAGO 1", "DOCUMENTO RELACIONADO 1"},
       {"MONTO TOTAL DE PAGOS", "IMPUESTOS DEL PAGO", "{"}},
      {"factura40-cartaporte", "factura.xml", [] { return withExtra(invoice40(), addCartaPorte); },
       {"COMPLEMENTO CARTA PORTE", "Medio de transporte", "AUTOTRANSPORTE", "UBICACION", "DOMICILIO",
        "Nombre Remite o Destino: MANUFACTURAS INDUSTRIALES DEL NORTE", "Peso Bruto Total: 1530.000", "MERCANCIA",
        "CANTIDAD TRANSPORTA", "IDENTIFICACION VEHICULAR", "Año Modelo: 2020", "FIGURA TRANSPORTE",
        "Nombre: LUIS RAMIREZ GARCIA"},
       {"\\par", "\\rtf", "Monospac821", "{"}},
      {"factura33-cartaporte", "factura.xml", [] { return withExtra(invoice33(), addCartaPorte); },
       {"COMPLEMENTO CARTA PORTE", "UBICACION"}, {"\\par", "{"}},
      {"factura40-addenda", "factura.xml", [] { return withExtra(invoice40(), addAddenda); },
       {"ADDENDA", "[ord:Pedido]", "numero = PO-778812", "totalPartidas"}, {"{"}},
      {"factura40-acuse", "factura.xml", [] { return withExtra(invoice40(), addAcuse); },
       {"ACUSE DE CANCELACIÓN", "2023-06-02 18:44:10", "201.Solicitud de cancelacion enviada",
        "SELLO DIGITAL DEL SAT"},
       {"{"}},
  };
  return cases;
}

TEST_F(TemplatesTest, RealisticDocumentsPrintTheirValuesWithoutCollisions) {
  for (const RenderCase& c : renderCases()) {
    SCOPED_TRACE(c.name);
    // The PDF goes into the fixture's temporary directory under the case name, so cases do not
    // overwrite each other's output.
    const std::string pdf = out(std::string(c.name) + ".pdf");
    const Document doc = c.make();
    engine::QtEngine e;
    ASSERT_NO_THROW(renderPdf(e, templatePath(c.tpl), doc, pdf, logo_));
    const std::string text = pdfText(pdf);
    // An empty text means pdftotext produced nothing, and every later check would be meaningless,
    // so the case stops here.
    ASSERT_FALSE(text.empty()) << "pdftotext gave nothing for " << pdf;
    // (Not HasSubstr: its message would repeat the whole text for every value.)
    for (const std::string& s : c.expected) EXPECT_NE(text.find(s), std::string::npos) << "missing: " << s;
    for (const std::string& s : c.unexpected) EXPECT_EQ(text.find(s), std::string::npos) << "printed: " << s;
    // The seals print whole, if cut into lines (anywhere, so the lines are joined here).
    const std::string sello = doc.get("Sello");
    std::string joined = text;
    std::erase(joined, '\n');
    EXPECT_NE(joined.find(sello), std::string::npos) << sello;
    // The collision check runs on the same rendered PDF, through its word boxes rather than its
    // plain text.
    EXPECT_THAT(overlappingWords(pdfWords(pdf)), ::testing::IsEmpty());
  }
}

// ---- nothing dangles ----------------------------------------------------------------------

// A label printed only with its value: present when the parameter is set, absent when it
// is not. `label` is a whole text line, or its beginning when it ends with "…".
struct LabelCase {
  const char* tpl;
  Document (*make)();
  // All names are removed before the second layout; the trace shows only the first one.
  std::vector<std::string> params;  // removed together
  std::string label;
};

TEST_F(TemplatesTest, UnsetParametersLeaveNoLabelBehind) {
  const std::vector<LabelCase> cases = {
      {"factura.xml", [] { return invoice40(); }, {"EmisorRFC"}, "RFC: …"},
      {"factura.xml", [] { return invoice40(); }, {"EmisorRegimenFiscal"}, "Régimen fiscal: …"},
      {"factura.xml", [] { return invoice40(); }, {"Folio"}, "SERIE Y FOLIO"},
      {"factura.xml", [] { return invoice40(); }, {"ReceptorUsoCFDI"}, "Uso del CFDI"},
      {"factura.xml", [] { return invoice40(); }, {"ReceptorRegimenFiscal"}, "Régimen fiscal"},
      {"factura.xml", [] { return invoice40(); }, {"ReceptorCP"}, "Domicilio fiscal"},
      {"factura.xml", [] { return invoice40(); }, {"UUID"}, "FOLIO FISCAL"},
      {"factura.xml", [] { return invoice40(); }, {"NoCertificadoSAT"}, "Certificado del SAT: …"},
      {"factura.xml", [] { return invoice40(); }, {"FechaTimbrado"}, "Fecha de certificación: …"},
      {"factura.xml", [] { return invoice40(); }, {"FormaPago"}, "FORMA DE PAGO"},
      {"factura.xml", [] { return invoice40(); }, {"MetodoPago"}, "MÉTODO DE PAGO"},
      {"factura.xml", [] { return invoice40(); }, {"CondicionesDePago"}, "CONDICIONES DE PAGO"},
      {"factura.xml", [] { return invoice40(); }, {"Exportacion"}, "EXPORTACIÓN"},
      {"factura.xml", [] { return invoice40(); }, {"Descuento"}, "Descuento"},
      {"nomina.xml", [] { return payroll32(); }, {"Impuesto0", "Tasa0", "Importe0"}, "TIPO FACTOR / TASA"},
      {"factura.xml", [] { return invoice40(); }, {"CondicionesVenta"}, "CONDICIONES DE VENTA"},
      {"factura.xml", [] { return invoice40(); }, {"CFDIRelacionados"}, "CFDI RELACIONADOS"},
      {"factura.xml", [] { return cfd22(); }, {"TipoComprobante"}, "FACTURA"},
      {"factura.xml",
       [] {
         // The sample lacks this value, so it is set first; otherwise the "present with its value"
         // half of the case could not pass.
         Document d = invoice40();
         d.set("EmisorFacAtrAdquirente", "0123456789");
         return d;
       },
       {"EmisorFacAtrAdquirente"}, "Facilitador / adquirente: …"},
      {"factura.xml",
       [] {
         // Same as above: Periodicidad is added so that the global-information block appears
         // before it is taken away.
         Document d = invoice40();
         d.set("Periodicidad", "01 (Diario)");
         return d;
       },
       {"Periodicidad"}, "INFORMACIÓN GLOBAL"},
      {"factura.xml", [] { return invoice33(); }, {"ReceptorResidenciaFiscal"}, "Residencia fiscal"},
      {"factura.xml", [] { return invoice33(); }, {"ReceptorNumRegIdTrib"}, "Núm. reg. id. trib."},
      {"factura.xml", [] { return invoice32(); }, {"NumCtaPago"}, "CUENTA DE PAGO"},
      {"factura.xml", [] { return invoice32(); }, {"MetodoDePago"}, "MÉTODO DE PAGO"},
      {"factura.xml", [] { return invoice32(); }, {"ReceptorCalle"}, "Domicilio"},
      {"factura.xml", [] { return invoice32(); }, {"ReceptorCodigoPostal"}, "Código postal"},
      {"factura.xml", [] { return invoice32(); }, {"EmisorCodigoPostal"}, "C.P. …"},
      {"factura.xml", [] { return invoice32(); }, {"ExpedidoEnCalle"}, "Expedido en: …"},
      {"factura.xml", [] { return invoice32(); }, {"noCertificadoSAT"}, "Certificado del SAT: …"},
      {"factura.xml", [] { return cfd22(); }, {"NoAprobacion"}, "APROBACIÓN"},
      {"factura.xml", [] { return cfd22(); }, {"ConceptoExtra1", "ConceptoExtra2"}, "CARGOS ADICIONALES"},
      {"factura.xml", [] { return cfd22(); }, {"MotivoDescuento"}, "Motivo del descuento: …"},
      {"nomina.xml", [] { return payroll40(); }, {"nomReceptorCURP"}, "CURP"},
      {"nomina.xml", [] { return payroll40(); }, {"NumSeguridadSocial"}, "NSS"},
      {"nomina.xml", [] { return payroll40(); }, {"RegistroPatronal"}, "REGISTRO PATRONAL"},
      {"nomina.xml", [] { return payroll40(); }, {"TotalPercepciones"}, "Total de percepciones"},
      {"nomina.xml", [] { return payroll40(); }, {"TotalDeducciones"}, "Total de deducciones"},
      {"nomina.xml", [] { return payroll40(); }, {"TotalotrosPagos"}, "Total de otros pagos"},
      {"nomina.xml", [] { return payroll40(); }, {"Descuento"}, "Deducciones"},
      {"pagos.xml", [] { return payment40(); }, {"NumOperacion"}, "NÚMERO DE OPERACIÓN"},
      {"pagos.xml", [] { return payment40(); }, {"TotalTrasladosBaseIVA16"}, "Base de traslados de IVA 16%"},
      {"pagos.xml", [] { return payment40(); }, {"ImpuestosP"}, "IMPUESTOS DEL PAGO"},
      {"pagos.xml", [] { return payment40(); }, {"MontoTotalPagos"}, "MONTO TOTAL DE PAGOS"},
      {"pagos.xml", [] { return payment33(); }, {"Monto"}, "MONTO"},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(std::string(c.tpl) + " " + c.params.front() + " -> " + c.label);
    // The ellipsis marks a prefix label: "RFC: …" becomes "RFC: " and matches a run such as "RFC:
    // CBA010203XY1", while "SERIE Y FOLIO" must equal a run exactly.
    const bool prefix = c.label.ends_with("…");
    // "…" is several bytes in UTF-8, so its encoded size is removed rather than one character.
    const std::string label = prefix ? c.label.substr(0, c.label.size() - std::string("…").size()) : c.label;
    auto matches = [&](const std::string& run) { return prefix ? run.starts_with(label) : run == label; };
    Document doc = c.make();
    // Checking the label first with the value present keeps the absence check below from passing
    // merely because the label never prints.
    EXPECT_TRUE(hasRun(lay(c.tpl, doc), matches)) << "the label is not printed even with its value";
    // The same Document is changed in place after the first layout; each lay call builds a fresh
    // engine from it.
    for (const std::string& p : c.params) doc.remove(p);
    EXPECT_FALSE(hasRun(lay(c.tpl, doc), matches));
  }
}

TEST_F(TemplatesTest, ConceptRowsPrintOnlyTheirOwnDiscount) {
  // 2.x concept rows have no discount column; the document's discount must not be printed
  // on every row, whatever else the document has.
  for (Document doc : {cfd22(), [] {
                         // A second variant without FormaDePago checks that the rule holds even
                         // when that other value is missing.
                         Document d = cfd22();
                         d.remove("FormaDePago");
                         return d;
                       }()}) {
    // An empty discount would make the next two searches meaningless, so the case stops here.
    const std::string discount = doc.get("Descuento");
    ASSERT_FALSE(discount.empty());
    const engine::Document laid = lay("factura.xml", doc);
    // The bare discount must not appear as a run of its own, while the same amount prefixed with
    // "- " must appear once at least.
    EXPECT_FALSE(hasRun(laid, [&](const std::string& r) { return r == discount; }));
    EXPECT_TRUE(hasRun(laid, [&](const std::string& r) { return r == "- " + discount; }));
  }
  // 4.0 rows print theirs.
  Document doc = invoice40();
  const engine::Document laid = lay("factura.xml", doc);
  // For 4.0 the row's discount is printed as an exact run of its own.
  EXPECT_TRUE(hasRun(laid, [](const std::string& r) { return r == "$ 895.00"; }));
}

TEST_F(TemplatesTest, PayrollSectionsWithoutRowsPrintNoColumnHeader) {
  const struct {
    const char* source;
    const char* total;
    const char* header;
  } cases[] = {{"nomPercepcionesConn40", "TotalPercepciones", "PERCEPCIONES"},
               {"nomDeducionesConn40", "TotalDeducciones", "DEDUCCIONES"},
               {"nomOtrosPagosConn40", "TotalotrosPagos", "OTROS PAGOS"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    auto is = [&](const std::string& run) { return run == c.header; };
    Document doc = payroll40();
    // The header is first confirmed with the untouched sample, so its later absence is due to the
    // change.
    EXPECT_TRUE(hasRun(lay("nomina.xml", doc), is));
    // The section's data source loses every row and the document loses its total; the header must
    // then disappear from the layout.
    doc.source(c.source).rows().clear();
    doc.remove(c.total);
    EXPECT_FALSE(hasRun(lay("nomina.xml", doc), is));
  }
}

TEST_F(TemplatesTest, RarePayrollDataGetRowsOfTheirOwn) {
  Document doc = payroll40();
  // Three values the sample does not set are added; each must get its labelled row in the layout.
  doc.set("OrigenRecurso", "IM (Ingresos mixtos)");
  doc.set("MontoRecursoPropio", "$ 5,000.00");
  doc.set("nomEmisorCURP", "LOHM850612MQTPRR01");
  const engine::Document laid = lay("nomina.xml", doc);
  for (const char* label : {"ORIGEN DEL RECURSO", "MONTO DE RECURSO PROPIO", "CURP DEL EMPLEADOR"})
    EXPECT_NE(find(laid, label).first, -1) << label;
  EXPECT_NE(find(laid, "IM (Ingresos mixtos)").first, -1);
  // This label must still not print, although other rare rows were added.
  EXPECT_EQ(find(laid, "RFC DEL PATRÓN DE ORIGEN").first, -1);
}

// ---- long documents -----------------------------------------------------------------------

TEST_F(TemplatesTest, ManyConceptsContinueOverPagesWithHeadersAndTotalsAfterTheLastRow) {
  // 300 concepts must spread over more than ten sheets for the continuation checks to have
  // something to test.
  const engine::Document doc = lay("factura.xml", invoice40(300));
  ASSERT_GT(doc.pages.size(), 10u);

  const auto [lastPage, lastY] = find(doc, "(partida 300)");
  ASSERT_NE(lastPage, -1);
  // Counts runs, not rows: a row whose marker landed in two runs would be counted twice and fail
  // the equality.
  int rows = 0;
  for (std::size_t p = 0; p < doc.pages.size(); ++p)
    for (const std::string& r : runs(doc, p))
      if (r.find("(partida ") != std::string::npos) ++rows;
  EXPECT_EQ(rows, 300 - 8);  // the first eight are the hand-written concepts

  // Every sheet the concepts run on repeats the page header and the column titles above
  // the rows.
  for (int p = 0; p <= lastPage; ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const std::vector<std::string> r = runs(doc, static_cast<std::size_t>(p));
    EXPECT_THAT(r, ::testing::Contains("COMERCIALIZADORA DEL BAJIO"));
    EXPECT_THAT(r, ::testing::Contains("Descripción"));
    // caption starts at 0 and firstRow at 1e9, so a sheet without tax rows passes; a missing
    // caption is already caught by the Contains check above.
    double caption = 0, firstRow = 1e9;
    for (const auto& item : doc.pages[static_cast<std::size_t>(p)].items)
      if (const auto* t = std::get_if<engine::TextRun>(&item)) {
        if (t->text == "Descripción") caption = t->baseline;
        if (t->text.contains("Impuesto Trasladado")) firstRow = std::min(firstRow, t->baseline);
      }
    // Baselines grow down the sheet, as the later (page, baseline) order checks also rely on, so
    // the caption must be above the first tax row.
    EXPECT_LT(caption, firstRow);
  }

  // The totals follow the last row, and the stamp follows the totals.
  const auto [totalPage, totalY] = find(doc, "TOTAL");
  // Order is compared as (page, baseline): a later page wins, and on the same page the larger
  // baseline is further down.
  EXPECT_TRUE(totalPage > lastPage || (totalPage == lastPage && totalY > lastY));
  const auto [stampPage, stampY] = find(doc, "SELLO DIGITAL DEL CFDI");
  EXPECT_TRUE(stampPage > totalPage || (stampPage == totalPage && stampY > totalY));
  // The final "Página N de N" must be found first on the last sheet, index N - 1.
  EXPECT_EQ(find(doc, "Página " + std::to_string(doc.pages.size()) + " de " + std::to_string(doc.pages.size())).first,
            static_cast<int>(doc.pages.size()) - 1);
}

// ---- extra pages --------------------------------------------------------------------------

TEST_F(TemplatesTest, ExtraPagesPrintAfterTheMainPage) {
  struct Case {
    const char* name;
    void (*add)(Document&);
    const char* title;
    // Compared as a substring through find, so it must be on or after the first extra sheet.
    const char* last;  // printed at the extra page's end
  };
  const Case cases[] = {
      {"CartaPorte", addCartaPorte, "COMPLEMENTO CARTA PORTE 3.1", "Nombre: LUIS RAMIREZ GARCIA"},
      {"Addenda", addAddenda, "ADDENDA", "totalPartidas  =  60"},
      {"Acuse", addAcuse, "ACUSE DE CANCELACIÓN", "201.Solicitud de cancelacion enviada"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = invoice40();
    c.add(doc);
    const engine::Document laid = lay("factura.xml", doc);
    // lastMain becomes the last sheet carrying the main header; firstExtra the first sheet whose
    // run equals the extra page's title exactly.
    int lastMain = -1, firstExtra = -1;
    for (std::size_t p = 0; p < laid.pages.size(); ++p) {
      const std::vector<std::string> r = runs(laid, p);
      // The main page's header is on each of its sheets.
      if (std::find(r.begin(), r.end(), "FECHA DE EMISIÓN") != r.end()) lastMain = static_cast<int>(p);
      if (firstExtra < 0 && std::find(r.begin(), r.end(), c.title) != r.end()) firstExtra = static_cast<int>(p);
    }
    ASSERT_NE(lastMain, -1);
    ASSERT_NE(firstExtra, -1);
    // The extra page must start on the sheet right after the main page's final sheet, with no gap
    // and no overlap.
    EXPECT_EQ(firstExtra, lastMain + 1);
    // The main page's stamp is on the main page's sheets, the extra page's end after it.
    EXPECT_LT(find(laid, "CADENA ORIGINAL DEL COMPLEMENTO").first, firstExtra);
    EXPECT_GE(find(laid, c.last).first, firstExtra);
  }
}

TEST_F(TemplatesTest, LongAddendaContinuesOverSheetsWithItsHeader) {
  Document doc = invoice40();
  addAddenda(doc);
  const engine::Document laid = lay("factura.xml", doc);
  // The addenda's first line and its last line mark the range of sheets it covers.
  const int first = find(laid, "[cfdi:Addenda]").first, last = find(laid, "totalPartidas  =  60").first;
  ASSERT_NE(first, -1);
  // The addenda must run over two sheets at least, or the header repetition below would be
  // trivially true.
  ASSERT_GT(last, first);
  for (int p = first; p <= last; ++p)
    EXPECT_THAT(runs(laid, static_cast<std::size_t>(p)), ::testing::Contains("ADDENDA")) << "page " << p + 1;
}

TEST_F(TemplatesTest, CartaPorteCellsLineUpInColumns) {
  Document doc = invoice40();
  addCartaPorte(doc);
  const std::string pdf = out("cp.pdf");
  engine::QtEngine e;
  renderPdf(e, templatePath("factura.xml"), doc, pdf, logo_);
  // Cells of 33 characters: the second and third cells of every line start at the same
  // place, whatever their length.
  std::map<std::string, double> x;
  for (const auto& page : pdfWords(pdf)) {
    // Only pages carrying the word "PORTE" are scanned, so matching labels elsewhere in the
    // invoice are ignored.
    const bool cartaPorte = std::any_of(page.begin(), page.end(), [](const Word& w) { return w.text == "PORTE"; });
    for (std::size_t i = 0; cartaPorte && i + 1 < page.size(); ++i) {
      // Labels are matched on two consecutive words, as pdftotext splits them; starts_with lets
      // "Unidad de" match the longer pair that begins with it.
      const std::string pair = page[i].text + " " + page[i + 1].text;
      for (const char* start : {"ID Ubicacion:", "Numero Exterior:", "Total Distancia", "Clave Unidad:", "ID Origen:",
                                "Unidad de", "Colonia: 0412", "Registro ISTMO:", "Unidad: Pieza", "ID Destino:"})
        if (pair.starts_with(start) && !x.count(start)) x[start] = page[i].x0;
    }
  }
  // All ten labels must be found, or the column comparisons below would read default zeros from
  // the map.
  ASSERT_EQ(x.size(), 10u);
  const double second = x["ID Ubicacion:"], third = x["Colonia: 0412"];
  // A gap above 60 pt shows the second and third cells are really separate columns.
  EXPECT_GT(third - second, 60);
  for (const char* s : {"Numero Exterior:", "Total Distancia", "Clave Unidad:", "ID Origen:", "Unidad de"})
    EXPECT_NEAR(x[s], second, 0.1) << s;
  for (const char* s : {"Registro ISTMO:", "Unidad: Pieza", "ID Destino:"}) EXPECT_NEAR(x[s], third, 0.1) << s;
  // The first column starts at the margin, and cells are equally wide.
  EXPECT_NEAR(third - second, second - 10 * 72 / 25.4, 0.1);
}

}  // namespace
}  // namespace tz::templates::sample
