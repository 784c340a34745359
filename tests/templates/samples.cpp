/*
 * Builds sample documents for the invoice, payroll and payment templates and feeds them to the
 * report engine, either to write a PDF or to return the laid-out pages. Each sample is a Document
 * holding an ordered list of named parameters and a map of named row tables. emptyDocument
 * registers the tables a generation needs, a builder fills their rows and the parameters, and
 * addCartaPorte, addAddenda or addAcuse add the data of an extra page. renderPdf and layout first
 * pass a copy through withEverything, which derives more parameters and tables, and then prepare
 * registers the tables, opens the template and sets pictures, pages and parameters.
 */
#include "samples.h"

#include "util/utf.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace tz::templates::sample {

using report::Column;
using report::ColumnType;

// Writes the cells of row index in column order, with Memo columns as UTF-16 text and the rest as
// plain strings. Both lookups use at(), so an index past the rows, or a row shorter than the
// column list, throws std::out_of_range instead of reading past the end.
void Table::row(int index, report::RowWriter& out) {
  const auto& r = rows_.at(static_cast<std::size_t>(index));
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].type == ColumnType::Memo)
      out.writeMemo(toUtf16(r.at(i)));
    else
      out.writeString(r.at(i));
  }
}

// Replaces the value of the first parameter with this name, or appends a new one at the end.
// Through set a name appears only once, and the list keeps the order of first setting, which is
// the order in which prepare hands the parameters to the engine.
void Document::set(const std::string& name, const std::string& value) {
  for (auto& [n, v] : params)
    if (n == name) {
      v = value;
      return;
    }
  params.emplace_back(name, value);
}

// Drops every parameter with this name; an absent name leaves the list unchanged.
void Document::remove(const std::string& name) {
  std::erase_if(params, [&](const auto& p) { return p.first == name; });
}

// Returns the first matching value, or an empty string when the name is absent, so callers cannot
// tell a missing parameter from one set to empty; withEverything treats both alike.
std::string Document::get(const std::string& name) const {
  for (const auto& [n, v] : params)
    if (n == name) return v;
  return {};
}

namespace {

// A String column of the given width; the optional fullName fills the fourth field and the fifth
// is always left empty.
Column str(const char* name, int width, const char* fullName = "") {
  return {name, ColumnType::String, width, fullName, ""};
}
// A Memo column with width 1; Table::row writes its cells through writeMemo.
Column memo(const char* name) { return {name, ColumnType::Memo, 1, "", ""}; }

// Column sets of the concept table: six lower-case columns for the 3.2 and 2.2 generation, nine
// for 3.3, and the same nine plus ObjetoImp for 4.0. Concept rows built elsewhere must list their
// cells in exactly this order and count, because Table::row reads them by position.
std::vector<Column> conceptColumns(Generation g) {
  if (g == Generation::V2030)
    return {str("cantidad", 16), str("unidad", 16), str("noIdentificacion", 21), memo("descripcion"),
            str("valorunitario", 16), str("importe", 16)};
  std::vector<Column> c = {str("ClaveProdServ", 16), str("NoIdentificacion", 21), str("Cantidad", 16),
                           str("ClaveUnidad", 16),   str("Unidad", 16, "unidad"), memo("Descripcion"),
                           str("ValorUnitario", 16), str("Importe", 16),          str("Descuento", 16)};
  if (g == Generation::V40) c.push_back(str("ObjetoImp", 16));
  return c;
}

// Columns of the four payroll tables; the rows that setPayrollParams writes have five, four, three
// and four cells to match them.
const std::vector<Column> kPercepciones = {str("TipoPercepcion", 16), str("Clave", 16), str("Concepto", 50),
                                           str("ImporteGravado", 16), str("ImporteExento", 16)};
const std::vector<Column> kDeducciones = {str("TipoDeduccion", 16), str("Clave", 16), str("Concepto", 50),
                                          str("Importe", 16)};
const std::vector<Column> kIncapacidades = {str("DiasIncapacidad", 16), str("TipoIncapacidad", 16),
                                            str("ImporteMonetario", 16)};
const std::vector<Column> kOtrosPagos = {str("TipoOtroPago", 16), str("Clave", 16), str("Concepto", 50),
                                         str("Importe", 16)};
const std::vector<Column> kRdp20 = {str("IdDocumento", 50),   str("Serie", 15),          str("Folio", 15),
                                    str("MonedaDR", 5),       str("EquivalenciaDR", 15), str("NumParcialidad", 5),
                                    str("ImpSaldoAnt", 15),   str("ImpPagado", 15),      str("ImpSaldoInsoluto", 15),
                                    str("ObjetoImpDR", 5),    memo("Impuestos")};
const std::vector<Column> kRdp10 = {str("IdDocumento", 50),    str("Serie", 15),     str("Folio", 15),
                                    str("MonedaDR", 5),        str("TipoCambioDR", 15), str("MetodoDePagoDR", 5),
                                    str("NumParcialidad", 5),  str("ImpSaldoAnt", 15), str("ImpPagado", 15),
                                    str("ImpSaldoInsoluto", 15)};

// Name suffix of a generation's row sources, such as cfdRvDatasetConn40 for 4.0; the older
// generation uses the bare names. The return after the switch covers a value outside the three
// enumerators.
std::string suffix(Generation g) {
  switch (g) {
    case Generation::V40: return "40";
    case Generation::V33: return "33";
    case Generation::V2030: return "";
  }
  return "";
}

// Every module registers all of its row sources; those without data have no rows.
Document emptyDocument(Generation g) {
  // The generation is stored first because concepts and the payroll lookups derive table names
  // from it. Every generation gets the concept table and the four payroll tables. Only 4.0 gets
  // RDPConn20 and only 3.3 gets RDPConn, so a 3.2 or 2.2 sample has no related-document table at
  // all. All tables start with no rows; builders fill them afterwards.
  Document d;
  d.generation = g;
  const std::string s = suffix(g);
  d.sources["cfdRvDatasetConn" + s] = std::make_shared<Table>(conceptColumns(g), std::vector<std::vector<std::string>>{});
  d.sources["nomPercepcionesConn" + s] = std::make_shared<Table>(kPercepciones, std::vector<std::vector<std::string>>{});
  d.sources["nomDeducionesConn" + s] = std::make_shared<Table>(kDeducciones, std::vector<std::vector<std::string>>{});
  d.sources["nomIncapacidadesConn" + s] =
      std::make_shared<Table>(kIncapacidades, std::vector<std::vector<std::string>>{});
  d.sources["nomOtrosPagosConn" + s] = std::make_shared<Table>(kOtrosPagos, std::vector<std::vector<std::string>>{});
  if (g == Generation::V40)
    d.sources["RDPConn20"] = std::make_shared<Table>(kRdp20, std::vector<std::vector<std::string>>{});
  if (g == Generation::V33)
    d.sources["RDPConn"] = std::make_shared<Table>(kRdp10, std::vector<std::vector<std::string>>{});
  return d;
}

// Concept table of the document's own generation, found by the suffixed name that emptyDocument
// registered.
Table& concepts(Document& d) { return d.source("cfdRvDatasetConn" + suffix(d.generation)); }

// "$ 1,234.50", as the modules format amounts.
std::string money(double v) {
  // Formats the absolute value with two decimals, groups the integer digits in threes from the
  // right, and puts any minus sign before the dollar sign. For -1234.5 the digits are 1234.50. A
  // comma goes before the digit that has three digits to its right, which gives -$ 1,234.50.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", std::abs(v));
  std::string digits(buf);
  const auto dot = digits.find('.');
  std::string whole = digits.substr(0, dot), grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  return std::string(v < 0 ? "-" : "") + "$ " + grouped + digits.substr(dot);
}

// Plain decimal text with the given number of decimals, rounded by snprintf and without grouping,
// used inside the concept descriptions and quantities.
std::string fixed(double v, int decimals = 2) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string words999(int n) {
  // Spells 0 to 999. units holds every word up to 29, because those are single words; tens covers
  // 30 to 90 and hundreds the hundreds. 100 alone is CIEN, while other hundreds use CIENTO. 345
  // gives TRESCIENTOS CUARENTA Y CINCO, and 0 gives an empty string. n must stay below 1000, since
  // n / 100 indexes hundreds.
  static const char* const units[] = {"",          "UNO",        "DOS",       "TRES",       "CUATRO",
                                      "CINCO",     "SEIS",       "SIETE",     "OCHO",       "NUEVE",
                                      "DIEZ",      "ONCE",       "DOCE",      "TRECE",      "CATORCE",
                                      "QUINCE",    "DIECISEIS",  "DIECISIETE", "DIECIOCHO", "DIECINUEVE",
                                      "VEINTE",    "VEINTIUNO",  "VEINTIDOS", "VEINTITRES", "VEINTICUATRO",
                                      "VEINTICINCO", "VEINTISEIS", "VEINTISIETE", "VEINTIOCHO", "VEINTINUEVE"};
  static const char* const tens[] = {"", "", "", "TREINTA", "CUARENTA", "CINCUENTA", "SESENTA", "SETENTA",
                                     "OCHENTA", "NOVENTA"};
  static const char* const hundreds[] = {"",           "CIENTO",      "DOSCIENTOS", "TRESCIENTOS",
                                         "CUATROCIENTOS", "QUINIENTOS", "SEISCIENTOS", "SETECIENTOS",
                                         "OCHOCIENTOS", "NOVECIENTOS"};
  if (n == 100) return "CIEN";
  std::string out = hundreds[n / 100];
  const int rest = n % 100;
  if (rest == 0) return out;
  if (!out.empty()) out += ' ';
  if (rest < 30) return out + units[rest];
  out += tens[rest / 10];
  if (rest % 10) out += std::string(" Y ") + units[rest % 10];
  return out;
}

// The amount in words, in the modules' style: "(CIEN PESOS 00/100 M.N.)".
std::string amountInWords(double v) {
  // Works in whole cents through llround, so 14884.58 becomes 1488458. That is 14884 whole units,
  // split into 0 millions, 14 thousands and 884, plus 58 cents, which gives (CATORCE MIL
  // OCHOCIENTOS OCHENTA Y CUATRO PESOS 58/100 M.N.). Zero whole units read CERO. Millions must
  // stay below 1000 for words999.
  const long long cents = std::llround(v * 100);
  long long whole = cents / 100;
  std::string text;
  if (whole == 0) text = "CERO";
  const int millions = static_cast<int>(whole / 1000000), thousands = static_cast<int>(whole / 1000 % 1000),
            rest = static_cast<int>(whole % 1000);
  // Before MIL or MILLONES, a trailing UNO loses its last letter, so 21000 reads VEINTIUN MIL.
  // Exactly one thousand and exactly one million take the fixed forms MIL and UN MILLON instead.
  auto apocope = [](std::string s) {
    if (s.size() >= 3 && s.ends_with("UNO")) s.resize(s.size() - 1);
    return s;
  };
  if (millions) text += millions == 1 ? "UN MILLON" : apocope(words999(millions)) + " MILLONES";
  if (thousands) {
    if (!text.empty()) text += ' ';
    text += thousands == 1 ? "MIL" : apocope(words999(thousands)) + " MIL";
  }
  if (rest) {
    if (!text.empty()) text += ' ';
    text += words999(rest);
  }
  char c[8];
  std::snprintf(c, sizeof c, "%02lld", cents % 100);
  return "(" + text + " PESOS " + c + "/100 M.N.)";
}

// Deterministic base64-looking text, like a seal.
std::string seal(unsigned seed, int length) {
  // Produces length characters for a length of 2 or more: length - 2 symbols picked from the
  // 64-symbol alphabet by a linear congruential generator, then two padding signs. The same seed
  // always gives the same text, so repeated renders of a sample print identical seals, and each
  // sample passes its own seed.
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string s;
  std::uint32_t x = seed * 2654435761u + 1;
  for (int i = 0; i < length - 2; ++i) {
    x = x * 1664525u + 1013904223u;
    // Takes the top byte of the state, because the low bits of such a generator repeat with short
    // periods; % 64 keeps the index inside the alphabet.
    s += alphabet[(x >> 24) % 64];
  }
  return s + "==";
}

void setStamp40(Document& d, const std::string& uuid) {
  // Reads Sello before writing anything, so it must run after the builder has set Sello; the
  // original chain string embeds that value. The provider and legend values begin with a line
  // break, and the legend has nothing after its colon, which is why withEverything sets no
  // LeyendaTimbre for these samples. The 3.3 samples use this function too.
  const std::string sello = d.get("Sello");
  d.set("UUID", uuid);
  d.set("FechaTimbrado", "2023-05-01T10:21:02");
  d.set("RfcProvCertif", "\r\nRFC del PAC : SPR190613I52");
  d.set("Leyenda", "\r\nLeyenda : ");
  d.set("NoCertificadoSAT", "00001000000509846663");
  d.set("SelloSAT", seal(7, 344));
  std::string cadena = "||1.1|" + uuid + "|2023-05-01T10:21:02|SPR190613I52|" + sello + "|00001000000509846663||";
  d.set("CadOriginal", cadena);
}

// One catalogue item; retention marks the item that also gets a 4 percent retained IVA line.
struct Concept {
  const char* clave;
  const char* id;
  double qty;
  const char* claveUnidad;
  const char* unidad;
  const char* description;
  double price;
  double discount;
  bool retention;
};

// Eight items, taken in turn by fillConcepts with i % 8, so a 300-item invoice repeats them. Only
// the last item has retention set, so an invoice needs at least eight items to carry a retention
// line.
const Concept kConcepts[] = {
    {"31161500", "TOR-38-2", 250, "H87", "Pieza", "Tornillo hexagonal de acero inoxidable 3/8\" x 2\", cuerda estándar",
     4.85, 0, false},
    {"40151510", "BOM-CEN-3HP", 2, "H87", "Pieza",
     "Bomba centrífuga de 3 HP, 220 V trifásica, impulsor de bronce, succión 2\" x descarga 1.5\"", 8950, 895,
     false},
    {"26121609", "CAB-THW-12", 4, "XRO", "Rollo", "Cable THW calibre 12 AWG color negro, rollo de 100 m", 1389,
     0, false},
    {"72101516", "SERV-MP-QRO", 1, "E48", "Unidad de servicio",
     "Servicio de mantenimiento preventivo a sistema de bombeo de la planta Querétaro: revisión de sellos "
     "mecánicos, cambio de baleros, alineación láser de motor y bomba, limpieza de impulsor, medición de "
     "vibraciones y consumo eléctrico, ajuste del variador de frecuencia y reporte técnico con "
     "recomendaciones. Incluye mano de obra de dos técnicos durante dos jornadas y viáticos dentro de la "
     "zona metropolitana.",
     12500, 0, false},
    {"43231500", "LIC-INV-12M", 1, "E48", "Unidad de servicio",
     "Licencia anual de software de control de inventarios, 5 usuarios (12 meses)", 6480, 0, false},
    {"39121004", "CONT-3P-40", 3, "H87", "Pieza", "Contactor tripolar 40 A, bobina 220 V", 785.5, 0, false},
    {"31171504", "BAL-6205-2RS", 12, "H87", "Pieza", "Balero rígido de bolas 6205-2RS", 96, 0, false},
    {"78101802", "FLETE-QRO-CEL", 1, "E48", "Unidad de servicio", "Flete local Querétaro – Celaya", 1800, 0, true},
};

// Running sums of the concept rows. total() is the subtotal minus the discount, plus transferred
// IVA, minus retained IVA.
struct Totals {
  double subtotal = 0, discount = 0, base = 0, iva = 0, retention = 0, retentionBase = 0;
  double total() const { return subtotal - discount + iva - retention; }
};

// The concept rows of a 4.0 or 3.3 invoice, with the tax lines the module appends to the
// description.
Totals fillConcepts(Document& d, int count) {
  // Appends count rows and returns their sums. For the second item, 2 x 8950 = 17900, and less the
  // 895 discount that gives a base of 17005. round(17005 x 16) / 100 = 2720.80 IVA, which is 16
  // percent rounded to the cent. Each description gains CRLF-separated tax lines, and from the
  // ninth row on it also gets a partida number that keeps the repeated items apart.
  Totals t;
  Table& table = concepts(d);
  const bool v40 = d.generation == Generation::V40;
  for (int i = 0; i < count; ++i) {
    const Concept& c = kConcepts[i % 8];
    const double amount = c.qty * c.price;
    const double base = amount - c.discount;
    const double iva = std::round(base * 16) / 100;
    t.subtotal += amount;
    t.discount += c.discount;
    t.base += base;
    t.iva += iva;
    std::string desc = c.description;
    if (i >= 8) desc += " (partida " + std::to_string(i + 1) + ")";
    desc += "\r\nImpuesto Trasladado: 002 (IVA)    Base: $" + fixed(base) +
            "    Tipo Factor: Tasa=0.160000    Importe: $" + fixed(iva);
    if (c.retention) {
      // Retained IVA is 4 percent to the cent, computed the same way: for the 1800 freight base,
      // round(7200) / 100 = 72.00.
      const double r = std::round(base * 4) / 100;
      t.retention += r;
      t.retentionBase += base;
      desc += "\r\nImpuesto Retenido: 002 (IVA)    Base: $" + fixed(base) +
              "    Tipo Factor: Tasa=0.040000    Importe: $" + fixed(r);
    }
    // Cells follow conceptColumns. Whole quantities print without decimals (250, not 250.00), a
    // zero discount prints as an empty cell, and 4.0 rows get a tenth cell for ObjetoImp.
    std::vector<std::string> row = {c.clave, c.id, fixed(c.qty, c.qty == std::floor(c.qty) ? 0 : 2),
                                    c.claveUnidad, c.unidad, desc, fixed(c.price), fixed(amount),
                                    c.discount > 0 ? fixed(c.discount) : ""};
    if (v40) row.push_back("02");
    table.rows().push_back(std::move(row));
  }
  return t;
}

// Parties shared by the 4.0 invoice and the 4.0 payment; payment40 calls this and then overwrites
// ReceptorUsoCFDI, which set replaces in place.
void setParties40(Document& d) {
  d.set("EmisorRFC", "CBA010203XY1");
  d.set("EmisorNombre", "COMERCIALIZADORA DEL BAJIO");
  d.set("EmisorRegimenFiscal", "601 (General de Ley Personas Morales)");
  d.set("ReceptorRFC", "MIN980312KT5");
  d.set("ReceptorNombre", "MANUFACTURAS INDUSTRIALES DEL NORTE");
  d.set("ReceptorCP", "64000");
  d.set("ReceptorRegimenFiscal", "601 (General de Ley Personas Morales)");
  d.set("ReceptorUsoCFDI", "G03 (Gastos en general)");
}

}  // namespace

// A 4.0 invoice with count concept rows. The totals and the amount in words come from the same
// Totals, so they agree with the rows.
Document invoice40(int count) {
  Document d = emptyDocument(Generation::V40);
  const Totals t = fillConcepts(d, count);
  d.set("Version", "4.0");
  d.set("Serie", "FA");
  d.set("Folio", "10482");
  d.set("Fecha", "2023-05-01  10:20:30");
  d.set("Sello", seal(3, 344));
  d.set("FormaPago", "03 (Transferencia electrónica de fondos)");
  d.set("NoCertificado", "30001000000400002434");
  d.set("CondicionesDePago", "Crédito a 30 días");
  d.set("Subtotal", money(t.subtotal));
  d.set("Descuento", money(t.discount));
  d.set("Total", money(t.total()));
  d.set("TotalTxt", amountInWords(t.total()));
  d.set("TipoDeComprobante", "I (Ingreso)");
  d.set("Exportacion", "01 (No aplica)");
  d.set("MetodoPago", "PPD (Pago en parcialidades o diferido)");
  d.set("LugarExpedicion", "76120");
  setParties40(d);
  d.set("CFDIRelacionados",
        "CFDI RELACIONADOS\r\nTipo de Relacion 04 (Sustitución de los CFDI previos) "
        "0B7C2A1D-8E3F-4A5B-9C6D-7E8F9A0B1C2D");
  // Tax lines are numbered from 0 without gaps, which withEverything needs in order to collect
  // them. When the freight item is among the rows, the retention takes Impuesto0 and the
  // transferred IVA moves to Impuesto1; otherwise IVA is Impuesto0.
  int n = 0;
  if (t.retention > 0) {
    d.set("Impuesto" + std::to_string(n), "002 (IVA)");
    d.set("Tasa" + std::to_string(n), "(retencion)");
    d.set("Importe" + std::to_string(n), money(t.retention));
    ++n;
  }
  d.set("Impuesto" + std::to_string(n), "002 (IVA) Base " + fixed(t.base));
  d.set("Tasa" + std::to_string(n), "Tasa 0.160000");
  d.set("Importe" + std::to_string(n), money(t.iva));
  // Called after Sello has been set, which setStamp40 requires.
  setStamp40(d, "6F1A2B3C-4D5E-4F60-8A9B-0C1D2E3F4A5B");
  d.set("Complemento", "");
  d.set("CondicionesVenta",
        "Precios en moneda nacional. Los materiales viajan por cuenta y riesgo del cliente una vez "
        "entregados al transportista. Garantía de 90 días en mano de obra.");
  return d;
}

// Starts from the default 4.0 invoice and overwrites or adds the foreign-currency fields. TotalTxt
// is replaced by a fixed text rather than derived from the totals.
Document invoice40Usd() {
  Document d = invoice40();
  d.set("Moneda", "(USD)");
  d.set("TipoCambio", "(Tipo de Cambio : 17.2345)");
  d.set("TotalTxt", "(CINCUENTA Y CINCO MIL SEISCIENTOS SETENTA Y NUEVE DOLARES 92/100 USD)");
  d.set("Periodicidad", "04 (Mensual)");
  d.set("Meses", "05 (Mayo)");
  d.set("Ano", "2023");
  d.set("Confirmacion", "ECVH1");
  // Adds Impuesto2 to Impuesto7. withEverything reads them only if Impuesto0 and Impuesto1 are
  // also set, because it stops at the first empty number.
  for (int n = 2; n < 8; ++n) {
    d.set("Impuesto" + std::to_string(n), "ISH-" + std::to_string(n));
    d.set("Tasa" + std::to_string(n), std::to_string(n) + ".00%");
    d.set("Importe" + std::to_string(n), "$ " + std::to_string(n) + "1.50");
  }
  d.set("Complemento",
        "ESTE DOCUMENTO TIENE EL SIGUIENTE COMPLEMENTO FISCAL :\r\n\r\n[COMPLEMENTO IMPUESTOS LOCALES V1.0]"
        "\r\nImpuesto Local Retenido : ISH-2\tTasa de Retencion : 2.00\tImporte : 21.50\r\nTotal de "
        "Retenciones : 21.50\tTotal de Traslados : 0.00");
  // Makes prepare put a second QR picture into QRCodeHospital.
  d.hospitalQr = true;
  d.set("HumanRead", "https://hospital.example.mx/valida?id=889123");
  return d;
}

// A 3.3 invoice with five concept rows. Five rows leave out the freight item, so there is no
// retention and IVA alone is Impuesto0. Its columns have no ObjetoImp.
Document invoice33() {
  Document d = emptyDocument(Generation::V33);
  const Totals t = fillConcepts(d, 5);
  d.set("Version", "3.3");
  d.set("Serie", "B");
  d.set("Folio", "3310");
  d.set("Fecha", "2021-11-18  09:02:11");
  d.set("Sello", seal(13, 344));
  d.set("FormaPago", "99 (Por definir)");
  d.set("NoCertificado", "30001000000400002434");
  d.set("Subtotal", money(t.subtotal));
  d.set("Descuento", money(t.discount));
  d.set("Total", money(t.total()));
  d.set("TotalTxt", amountInWords(t.total()));
  d.set("TipoDeComprobante", "I (Ingreso)");
  d.set("MetodoPago", "PPD (Pago en parcialidades o diferido)");
  d.set("LugarExpedicion", "76120");
  d.set("EmisorRFC", "CBA010203XY1");
  d.set("EmisorNombre", "COMERCIALIZADORA DEL BAJIO");
  d.set("EmisorRegimenFiscal", "601 (General de Ley Personas Morales)");
  d.set("ReceptorRFC", "XEXX010101000");
  d.set("ReceptorNombre", "PUMPS AND VALVES INTERNATIONAL LLC");
  d.set("ReceptorResidenciaFiscal", "USA");
  d.set("ReceptorNumRegIdTrib", "121585958");
  d.set("ReceptorUsoCFDI", "P01 (Por definir)");
  d.set("TipoRelacion", "07 (CFDI por aplicación de anticipo)");
  d.set("Dato1", "CFDI Relacionado(s) :  1E2D3C4B-5A69-4788-96A5-B4C3D2E1F0A9");
  d.set("Impuesto0", "002 (IVA)");
  d.set("Tasa0", "Tasa 0.160000");
  d.set("Importe0", money(t.iva));
  setStamp40(d, "A1B2C3D4-E5F6-4789-ABCD-EF0123456789");
  d.set("Complemento", "");
  d.set("CondicionesVenta", "");
  return d;
}

namespace {

// Address-based parties of the 3.2 and 2.2 samples. Localidad and Referencia are set to empty, so
// those parameters exist with no text.
void setParties2030(Document& d) {
  d.set("EmisorRFC", "CBA010203XY1");
  d.set("EmisorNombre", "Comercializadora del Bajío, S.A. de C.V.");
  d.set("EmisorCalle", "Av. 5 de Febrero");
  d.set("EmisorNoExterior", "1803");
  d.set("EmisorNoInterior", "Nave 4");
  d.set("EmisorColonia", "Zona Industrial Benito Juárez");
  d.set("EmisorLocalidad", "");
  d.set("EmisorReferencia", "");
  d.set("EmisorMunicipio", "Querétaro");
  d.set("EmisorEstado", "Querétaro");
  d.set("EmisorPais", "México");
  d.set("EmisorCodigoPostal", "76120");
  d.set("ExpedidoEnCalle", "Blvd. Adolfo López Mateos");
  d.set("ExpedidoEnNoExterior", "2210");
  d.set("ExpedidoEnColonia", "Jardines de Celaya");
  d.set("ExpedidoEnMunicipio", "Celaya");
  d.set("ExpedidoEnEstado", "Guanajuato");
  d.set("ExpedidoEnPais", "México");
  d.set("ExpedidoEnCodigoPostal", "38080");
  d.set("ReceptorRFC", "PEMJ800101AB2");
  d.set("ReceptorNombre", "Juan Pérez Martínez");
  d.set("ReceptorCalle", "Calle Hidalgo");
  d.set("ReceptorNoExterior", "45");
  d.set("ReceptorColonia", "Centro");
  d.set("ReceptorMunicipio", "San Juan del Río");
  d.set("ReceptorEstado", "Querétaro");
  d.set("ReceptorPais", "México");
  d.set("ReceptorCodigoPostal", "76800");
}

void fill2030Concepts(Document& d) {
  // Three rows in the six-column order of the older generation. The amounts add up to the 20000.00
  // subtotal that invoice32 sets, and the third description carries a line break.
  concepts(d).rows() = {
      {"10", "Pieza", "TOR-38-2", "Tornillo hexagonal de acero inoxidable 3/8\" x 2\"", "4.85", "48.50"},
      {"2", "Pieza", "BOM-CEN-3HP", "Bomba centrífuga de 3 HP, 220 V trifásica", "8950.00", "17900.00"},
      {"1", "Servicio", "", "Instalación y arranque de equipo de bombeo\nAduana: Nuevo Laredo Numero: 10 47 3807 "
                             "0001234 Fecha: 2012-03-01",
       "2051.50", "2051.50"},
  };
}

}  // namespace

// A 3.2 invoice with fixed amounts: the 20000 subtotal plus 3200 IVA at 16 percent gives the 23200
// total.
Document invoice32() {
  Document d = emptyDocument(Generation::V2030);
  fill2030Concepts(d);
  d.set("Version", "3.2");
  d.set("Serie", "A");
  d.set("Folio", "884");
  d.set("Fecha", "2014-03-10  12:34:56");
  d.set("Sello", seal(21, 172));
  d.set("FormaDePago", "Pago en una sola exhibición");
  d.set("NoCertificado", "00001000000202864883");
  d.set("CondicionesDePago", "Contado");
  d.set("Subtotal", money(20000));
  d.set("Descuento", "");
  d.set("MotivoDescuento", "");
  d.set("Total", money(23200));
  d.set("TotalTxt", amountInWords(23200));
  d.set("MetodoDePago", "Transferencia electrónica");
  d.set("TipoDeComprobante", "ingreso");
  d.set("TipoComprobante", "FACTURA");
  d.set("LugarExpedicion", "Celaya, Guanajuato");
  d.set("NumCtaPago", "4321");
  setParties2030(d);
  d.set("EmisorRegimen", "Régimen General de Ley Personas Morales");
  d.set("Impuesto0", "IVA");
  d.set("Tasa0", "16.00%");
  d.set("Importe0", money(3200));
  d.set("UUID", "e403f396-6a57-4625-adb4-bb436b00789f");
  d.set("FechaTimbrado", "2014-03-10T12:40:07");
  d.set("noCertificadoSAT", "00001000000202529199");
  d.set("selloSAT", seal(22, 172));
  d.set("Complemento", "");
  // Built from get("Sello"), so it must come after Sello is set.
  d.set("CadOriginal", "||1.0|e403f396-6a57-4625-adb4-bb436b00789f|2014-03-10T12:40:07|" + d.get("Sello") +
                           "|00001000000202529199||");
  d.set("CondicionesVenta", "");
  return d;
}

Document cfd22() {
  Document d = emptyDocument(Generation::V2030);
  fill2030Concepts(d);
  concepts(d).rows().pop_back();
  d.set("Version", "2.2");
  d.set("Serie", "C");
  d.set("Folio", "77");
  d.set("Fecha", "2012-05-01  10:20:30");
  d.set("Sello", seal(31, 172));
  d.set("NoAprobacion", "12345");
  d.set("AnoAprobacion", "2011");
  d.set("FormaDePago", "Parcialidad 1 de 3");
  d.set("NoCertificado", "00001000000102345678");
  d.set("Subtotal", money(17948.5));
  d.set("Descuento", money(500));
  d.set("MotivoDescuento", "Pronto pago");
  d.set("Total", money(20746.26));
  d.set("TotalTxt", amountInWords(20746.26));
  d.set("MetodoDePago", "Cheque nominativo");
  d.set("TipoDeComprobante", "ingreso");
  d.set("TipoComprobante", "FACTURA");
  d.set("LugarExpedicion", "Querétaro, Querétaro");
  setParties2030(d);
  d.set("Impuesto0", "IVA");
  d.set("Tasa0", "16.00%");
  d.set("Importe0", money(2791.76));
  d.set("ConceptoExtra1", "Maniobras de carga y descarga");
  d.set("ImporteExtra1", money(350));
  d.set("ConceptoExtra2", "Seguro de transporte");
  d.set("ImporteExtra2", money(156));
  d.set("LeyendaParcialidades1",
        "Este comprobante ampara el pago de una parcialidad referente al Folio Original No. C 70");
  d.set("LeyendaParcialidades2", "de fecha 2012-04-02T09:00:00 por un monto de $ 62,238.78");
  d.set("Complemento", "");
  std::string cadena = "||2.2|C|77|2012-05-01T10:20:30|12345|2011|ingreso|Parcialidad 1 de 3|17948.50|500.00|"
                       "20746.26|Cheque nominativo|Querétaro, Querétaro|CBA010203XY1|Comercializadora del Bajío, "
                       "S.A. de C.V.|Av. 5 de Febrero|1803|Nave 4|Zona Industrial Benito Juárez|Querétaro|"
                       "Querétaro|México|76120|Régimen General de Ley Personas Morales|PEMJ800101AB2|Juan Pérez "
                       "Martínez|Calle Hidalgo|45|Centro|San Juan del Río|Querétaro|México|76800|10|Pieza|TOR-38-2|"
                       "Tornillo hexagonal de acero inoxidable 3/8\" x 2\"|4.85|48.50|2|Pieza|BOM-CEN-3HP|Bomba "
                       "centrífuga de 3 HP, 220 V trifásica|8950.00|17900.00|IVA|16.00|2791.76|2791.76||";
  d.set("CadOriginal", cadena);
  d.set("CondicionesVenta", "Pagaré: debo y pagaré incondicionalmente a la orden del emisor la cantidad "
                            "consignada en este comprobante.");
  // Unstamped, so prepare leaves out the stamp's QR picture.
  d.stamped = false;
  return d;
}

namespace {

void setPayrollParams(Document& d) {
  d.set("TipoComprobante", "RECIBO DE NOMINA");
  d.set("TipoNomina", "O (Nómina ordinaria)");
  d.set("FechaPago", "2023-09-15");
  d.set("FechaInicialPago", "2023-09-01");
  d.set("FechaFinalPago", "2023-09-15");
  d.set("NumDiasPagados", "15.000");
  d.set("TotalPercepciones", "18500.00");
  d.set("TotalDeducciones", "3615.42");
  d.set("TotalotrosPagos", "0.00");
  d.set("nomEmisorCURP", "");
  d.set("RegistroPatronal", "Y6412345106");
  d.set("RFCPatronOrigen", "");
  d.set("nomReceptorCURP", "LOHM850612MQTPRR09");
  d.set("NumSeguridadSocial", "12058512345");
  d.set("FechaInicioRelLaboral", "2015-03-02");
  d.set("Antigedad", "P444W");
  d.set("TipoContrato", "01 (Contrato de trabajo por tiempo indeterminado)");
  d.set("Sindicalizado", "No");
  d.set("TipoJornada", "01 (Diurna)");
  d.set("TipoRegimen", "02 (Sueldos)");
  d.set("NumEmpleado", "00417");
  d.set("Departamento", "Ingeniería de procesos");
  d.set("Puesto", "Ingeniera de calidad");
  d.set("RiesgoPuesto", "2 (Clase II)");
  d.set("PeriodicidadPago", "04 (Quincenal)");
  d.set("Banco", "012 (BBVA BANCOMER)");
  d.set("CuentaBancaria", "012680001234567891");
  d.set("SalarioBaseCotApor", money(1263.45));
  d.set("SalarioDiarioIntegrado", money(1263.45));
  d.set("ClaveEntFed", "QUE");
  d.source(std::string("nomPercepcionesConn") + suffix(d.generation)).rows() = {
      {"001", "P001", "Sueldo", "15000.00", "0.00"},
      {"019", "P019",
       "Horas extra\r\nHORAS EXTRA\r\nDias : 2\t\tTipo : Dobles\r\nHoras Extra : 4\tImporte Pagado : $ 1,200.00",
       "600.00", "600.00"},
      {"010", "P010", "Premio por puntualidad", "1100.00", "0.00"},
      {"029", "P029", "Vales de despensa", "0.00", "1200.00"},
  };
  d.source(std::string("nomDeducionesConn") + suffix(d.generation)).rows() = {
      {"002", "D002", "ISR", "2450.18"},
      {"001", "D001", "Seguridad social", "465.24"},
      {"005", "D005", "Aportación a fondo de ahorro", "700.00"},
  };
  d.source(std::string("nomOtrosPagosConn") + suffix(d.generation)).rows() = {
      {"002", "O002", "Subsidio para el empleo\r\nSubsidio Al Empleo Causado :$ 0.00", "0.00"},
  };
  d.source(std::string("nomIncapacidadesConn") + suffix(d.generation)).rows() = {
      {"1", "02 (Enfermedad en general)", "0.00"},
  };
}

}  // namespace

// A 4.0 payroll. The single concept row has ten cells for the 4.0 columns, and 18500 less the
// 3615.42 of deductions gives the 14884.58 total.
Document payroll40() {
  Document d = emptyDocument(Generation::V40);
  concepts(d).rows() = {{"84111505", "", "1", "ACT", "", "Pago de nómina", "18500.00", "18500.00", "3615.42", "01"}};
  d.set("Version", "4.0");
  d.set("Serie", "NOM");
  d.set("Folio", "2023-18-00417");
  d.set("Fecha", "2023-09-15  08:00:00");
  d.set("Sello", seal(41, 344));
  d.set("FormaPago", "99 (Por definir)");
  d.set("NoCertificado", "30001000000400002434");
  d.set("Subtotal", money(18500));
  d.set("Descuento", money(3615.42));
  d.set("Total", money(14884.58));
  d.set("TotalTxt", amountInWords(14884.58));
  d.set("TipoDeComprobante", "N (Nómina)");
  d.set("Exportacion", "01 (No aplica)");
  d.set("MetodoPago", "PUE (Pago en una sola exhibición)");
  d.set("LugarExpedicion", "76120");
  d.set("EmisorRFC", "IMC0905128R4");
  d.set("EmisorNombre", "INDUSTRIAS METALMECANICAS DEL CENTRO");
  d.set("EmisorRegimenFiscal", "601 (General de Ley Personas Morales)");
  d.set("ReceptorRFC", "LOHM850612QK7");
  d.set("ReceptorNombre", "MARIA FERNANDA LOPEZ HERNANDEZ");
  d.set("ReceptorCP", "76090");
  d.set("ReceptorRegimenFiscal", "605 (Sueldos y Salarios e Ingresos Asimilados a Salarios)");
  d.set("ReceptorUsoCFDI", "CN01 (Nómina)");
  setStamp40(d, "3C9E1F20-77AB-4D1E-9B3C-5D6E7F8091A2");
  setPayrollParams(d);
  d.set("Complemento", "");
  d.set("CondicionesVenta", "");
  return d;
}

// A 3.2 payroll. Here ISR is a tax line, and only 465.24 + 700.00 = 1165.24 counts as discount, so
// 18500 - 1165.24 - 2450.18 still gives 14884.58.
Document payroll32() {
  Document d = emptyDocument(Generation::V2030);
  concepts(d).rows() = {{"1", "ACT", "", "Pago de nómina", "18500.00", "18500.00"}};
  d.set("Version", "3.2");
  d.set("Serie", "NOM");
  d.set("Folio", "1418");
  d.set("Fecha", "2016-09-15  08:00:00");
  d.set("Sello", seal(51, 172));
  d.set("FormaDePago", "En una sola exhibición");
  d.set("NoCertificado", "00001000000202864883");
  d.set("Subtotal", money(18500));
  d.set("Descuento", money(1165.24));
  d.set("MotivoDescuento", "Deducciones nómina");
  d.set("Total", money(14884.58));
  d.set("TotalTxt", amountInWords(14884.58));
  d.set("MetodoDePago", "Transferencia electrónica");
  d.set("TipoDeComprobante", "egreso");
  d.set("LugarExpedicion", "Querétaro, Querétaro");
  d.set("EmisorRFC", "IMC0905128R4");
  d.set("EmisorNombre", "Industrias Metalmecánicas del Centro, S.A. de C.V.");
  d.set("EmisorCalle", "Av. de la Luz");
  d.set("EmisorNoExterior", "1502");
  d.set("EmisorColonia", "Parque Industrial La Montaña");
  d.set("EmisorMunicipio", "Querétaro");
  d.set("EmisorEstado", "Querétaro");
  d.set("EmisorPais", "México");
  d.set("EmisorCodigoPostal", "76150");
  d.set("EmisorRegimen", "Régimen General de Ley Personas Morales");
  d.set("ReceptorRFC", "LOHM850612QK7");
  d.set("ReceptorNombre", "María Fernanda López Hernández");
  d.set("Impuesto0", "ISR");
  d.set("Tasa0", "(retencion)");
  d.set("Importe0", money(2450.18));
  d.set("UUID", "9a8b7c6d-5e4f-4a3b-2c1d-0e9f8a7b6c5d");
  d.set("FechaTimbrado", "2016-09-15T08:03:41");
  d.set("noCertificadoSAT", "00001000000202529199");
  d.set("selloSAT", seal(52, 172));
  d.set("CadOriginal", "||1.0|9a8b7c6d-5e4f-4a3b-2c1d-0e9f8a7b6c5d|2016-09-15T08:03:41|" + d.get("Sello") +
                           "|00001000000202529199||");
  setPayrollParams(d);
  d.set("Complemento", "");
  d.set("CondicionesVenta", "");
  return d;
}

// A 4.0 payment with two related documents. Their paid amounts, 23200 and 11600, make the 34800
// total, on a base of 30000 with 4800 IVA. ImpuestosP becomes the payment-level tax row in
// withEverything.
Document payment40() {
  Document d = emptyDocument(Generation::V40);
  concepts(d).rows() = {{"84111506", "", "1", "ACT", "", "Pago", "0", "0", "", "01"}};
  d.set("Version", "4.0");
  d.set("Serie", "P");
  d.set("Folio", "581");
  d.set("Fecha", "2023-06-15  12:30:00");
  d.set("Sello", seal(61, 344));
  d.set("NoCertificado", "30001000000400002434");
  d.set("Subtotal", money(0));
  d.set("Total", money(0));
  d.set("TotalTxt", "(CERO  00/100 XXX)");
  d.set("Moneda", "(XXX)");
  d.set("TipoDeComprobante", "P (Pago)");
  d.set("Exportacion", "01 (No aplica)");
  d.set("LugarExpedicion", "76120");
  setParties40(d);
  d.set("ReceptorUsoCFDI", "CP01 (Pagos)");
  setStamp40(d, "D4E5F6A7-B8C9-4DAE-8F01-23456789ABCD");
  d.set("TotalTrasladosBaseIVA16", money(30000));
  d.set("TotalTrasladosImpuestoIVA16", money(4800));
  d.set("MontoTotalPagos", money(34800));
  d.set("FechaPago", "2023-06-14T12:00:00");
  d.set("FormaDePagoP", "03");
  d.set("MonedaP", "MXN");
  d.set("TipoCambioP", "1");
  d.set("Monto", money(34800));
  d.set("NumOperacion", "SPEI 0098231");
  d.set("RfcEmisorCtaOrd", "BBA830831LJ2");
  d.set("CtaOrdenante", "012180001234567890");
  d.set("RfcEmisorCtaBen", "BMN930209927");
  d.set("CtaBeneficiario", "072180009876543210");
  const std::string taxes =
      "Impuesto Trasladado:    Base: $ 30,000.00   Impuesto: 002 (IVA)   Tipo Factor: Tasa   TasaOCuota: "
      "0.160000   Importe: $ 4,800.00\r\n";
  d.set("ImpuestosP", taxes);
  d.set("Complemento", "ESTE DOCUMENTO TIENE EL SIGUIENTE COMPLEMENTO FISCAL :" + taxes);
  d.set("CondicionesVenta", "");
  d.source("RDPConn20").rows() = {
      {"0B7C2A1D-8E3F-4A5B-9C6D-7E8F9A0B1C2D", "FA", "10399", "MXN", "1", "1", money(23200), money(23200),
       money(0), "02",
       " Impuesto Trasladado >> Base: $ 20,000.00   Impuesto: 002 (IVA)   Tipo Factor: Tasa   Tasa O Cuota: "
       "0.160000   Importe: $ 3,200.00\r\n"},
      {"6F1A2B3C-4D5E-4F60-8A9B-0C1D2E3F4A5B", "FA", "10482", "MXN", "1", "2", money(23200), money(11600),
       money(11600), "02",
       " Impuesto Trasladado >> Base: $ 10,000.00   Impuesto: 002 (IVA)   Tipo Factor: Tasa   Tasa O Cuota: "
       "0.160000   Importe: $ 1,600.00\r\n"},
  };
  return d;
}

// A 3.3 payment with one related document in the ten-column RDPConn layout. TipoCambioDR is empty
// and the payment method sits in the sixth cell.
Document payment33() {
  Document d = emptyDocument(Generation::V33);
  concepts(d).rows() = {{"84111506", "", "1", "ACT", "", "Pago", "0", "0", ""}};
  d.set("Version", "3.3");
  d.set("Serie", "P");
  d.set("Folio", "212");
  d.set("Fecha", "2021-02-10  17:45:00");
  d.set("Sello", seal(71, 344));
  d.set("NoCertificado", "30001000000400002434");
  d.set("Subtotal", money(0));
  d.set("Total", money(0));
  d.set("TotalTxt", "(CERO  00/100 XXX)");
  d.set("Moneda", "(XXX)");
  d.set("TipoDeComprobante", "P (Pago)");
  d.set("LugarExpedicion", "76120");
  d.set("EmisorRFC", "CBA010203XY1");
  d.set("EmisorNombre", "COMERCIALIZADORA DEL BAJIO");
  d.set("EmisorRegimenFiscal", "601 (General de Ley Personas Morales)");
  d.set("ReceptorRFC", "MIN980312KT5");
  d.set("ReceptorNombre", "MANUFACTURAS INDUSTRIALES DEL NORTE");
  d.set("ReceptorUsoCFDI", "P01 (Por definir)");
  d.set("TipoRelacion", "");
  setStamp40(d, "F0E1D2C3-B4A5-4968-8776-655443322110");
  d.set("FechaPago", "2021-02-09T12:00:00");
  d.set("FormaDePagoP", "03");
  d.set("MonedaP", "MXN");
  d.set("TipoCambioP", "");
  d.set("Monto", "15000.00");
  d.set("NumOperacion", "000187");
  d.set("IdDocumento", "1E2D3C4B-5A69-4788-96A5-B4C3D2E1F0A9");
  d.set("SerieDR", "B");
  d.set("FolioDR", "3290");
  d.set("MonedaDR", "MXN");
  d.set("MetodoDePagoDR", "PPD (Pago en parcialidades o diferido)");
  d.set("NumParcialidad", "1");
  d.set("ImpSaldoAnt", money(15000));
  d.set("ImpPagado", money(15000));
  d.set("ImpSaldoInsoluto", money(0));
  d.set("Complemento",
        "ESTE DOCUMENTO TIENE EL SIGUIENTE COMPLEMENTO FISCAL :\r\n\r\n[COMPLEMENTO RECEPCION DE PAGOS V1.0]"
        "\r\n\r\nDETALLES DEL PAGO\r\n   Fecha De Pago : 2021-02-09T12:00:00   Forma De Pago : 03   Moneda : MXN"
        "   Tipo De Cambio : \r\n   Monto : 15000.00   Num de Operacion : 000187   RFC Emisor Cuenta Ordenante : "
        "   Nombre Banco Ordenante Extranjero : \r\n   Cuenta Ordenante :    RFC Emisor Cuenta Beneficiario : "
        "   Cuenta Beneficiario :    Tipo de Cadena de Pago : \r\n\r\nDOCUMENTO RELACIONADO #1\r\nID del "
        "documento : 1E2D3C4B-5A69-4788-96A5-B4C3D2E1F0A9\r\nSerie : B\r\nFolio : 3290\r\nMoneda : MXN\r\nTipo "
        "de Cambio : \r\nMetodo de Pago : PPD\r\nNumero de Parcialidad : 1\r\nImporte Saldo Anterior : 15000.00"
        "\r\nImporte Pagado : 15000.00\r\nImporte Saldo Insoluto : 0.00");
  d.set("CondicionesVenta", "");
  d.source("RDPConn").rows() = {
      {"1E2D3C4B-5A69-4788-96A5-B4C3D2E1F0A9", "B", "3290", "MXN", "", "PPD", "1", "15000.00", "15000.00", "0.00"},
  };
  return d;
}

// ---- extra pages -------------------------------------------------------------------------

namespace {

// Builds the transport complement's RTF texts the way the modules lay their cells out: 33
// characters a cell, three to a line, titles in colour.
class CellText {
 public:
  // Every text starts with the same RTF opening. column_ is the next free column, from 1 to 3.
  CellText() : text_(kBase) {}
  // A title starts a new block. In column 1 the previous line is already closed, so one \par gives
  // a blank line; elsewhere the first \par closes the open line. Colour 2, size 25 and bold apply
  // to the title only, and the next cell starts in column 1.
  CellText& title(const std::string& t) {
    text_ += column_ == 1 ? "\\par\\cf2\\fs25\\b " : "\\par\\par\\cf2\\fs25\\b ";
    text_ += t + "\\b0\\cf1\\fs18\\par ";
    column_ = 1;
    return *this;
  }
  CellText& cell(const std::string& label, const std::string& value) {
    // An empty value adds nothing and leaves the column as it is; a single blank is not empty and
    // makes a cell.
    if (value.empty()) return *this;
    std::string s = label + ": " + value;
    const std::size_t len = utf16Length(s);
    // A cell of 33 UTF-16 units or more goes on a line of its own, with the open line closed first
    // unless the cell is in column 1. utf16Length counts Año as 3. The limit is 33 because a cell
    // must keep one blank before the next.
    if (len >= 33) {
      text_ += column_ == 1 ? s + "\\par " : "\\par " + s + "\\par ";
      column_ = 1;
      return *this;
    }
    // Columns 1 and 2 are padded to 33 units. Column 3 is not padded, because the \par after it
    // ends the line. Placa: X is 8 units and gets 25 blanks.
    if (column_ < 3) s += std::string(33 - len, ' ');
    text_ += s;
    if (++column_ > 3) {
      text_ += "\\par ";
      column_ = 1;
    }
    return *this;
  }
  const std::string& str() const { return text_; }

 private:
  // RTF opening with a code page, a font table of one monospaced font, and 9-point text: \fs
  // counts half points, so \fs18 is 9 points.
  static constexpr const char* kBase =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2058{\\fonttbl{\\f0\\fnil\\fcharset0 Monospac821 BT;}}"
      "\\viewkind4\\uc1\\pard\\f0\\fs18 ";
  std::string text_;
  int column_ = 1;
};

void address(CellText& t, const char* street, const char* number, const char* colony, const char* town,
             const char* state, const char* zip) {
  t.title("DOMICILIO")
      .cell("Calle", street)
      .cell("Numero Exterior", number)
      .cell("Colonia", colony)
      .cell("Municipio", town)
      .cell("Estado", state)
      .cell("Pais", "MEX")
      .cell("Codigo Postal", zip);
}

}  // namespace

// Fills one RTF text for each section of the transport complement, each built in its own CellText
// and so each with its own opening, plus the joined CartaPorteCompleta. The complement's QR
// picture is requested only for 4.0 documents.
void addCartaPorte(Document& d) {
  d.set("VersionCartaPorte", "3.1");
  d.extraPage = "CartaPorte";
  d.cartaPorteQr = d.generation == Generation::V40;
  CellText header;
  // Version del Complemento de la Carta Porte: 3.0 is 46 units, and idCCP with its identifier is
  // also over 33, so both take lines of their own. The three short cells then share the third
  // line.
  header.cell("Version del Complemento de la Carta Porte", "3.0")
      .cell("idCCP", "CCCBCD94-870A-4332-A52A-A52AA52AA52A")
      .cell("Transporte Internacional", "No")
      .cell("Total Distancia Recorrida", "352")
      .cell("Registro ISTMO", "No");
  d.set("Header", header.str());

  CellText ub;
  ub.title("UBICACION")
      .cell("Tipo de Ubicacion", "Origen")
      .cell("ID Ubicacion", "OR000001")
      .cell("RFC Remite o Destino", "CBA010203XY1")
      .cell("Nombre Remite o Destino", "COMERCIALIZADORA DEL BAJIO")
      .cell("Fecha Salida o Llegada", "2023-05-01T08:00:00");
  address(ub, "Av. 5 de Febrero", "1803", "0412", "014", "QUE", "76120");
  // The second location goes into the same text, so its title sees the column that the first
  // address left open and writes one or two \par accordingly.
  ub.title("UBICACION")
      .cell("Tipo de Ubicacion", "Destino")
      .cell("ID Ubicacion", "DE000002")
      .cell("RFC Remite o Destino", "MIN980312KT5")
      .cell("Nombre Remite o Destino", "MANUFACTURAS INDUSTRIALES DEL NORTE")
      .cell("Fecha Salida o Llegada", "2023-05-01T14:30:00")
      .cell("Distancia Recorrida", "352");
  address(ub, "Carretera a Salinas Victoria km 4.5", "S/N", "1187", "039", "NLE", "64000");
  d.set("Ubicaciones", ub.str());

  CellText mercancias;
  mercancias.title("MERCANCIAS")
      .cell("Peso Bruto Total", "1530.000")
      .cell("Unidad de Peso", "KGM")
      .cell("Numero Total de Mercancias", "2");
  d.set("Mercancias", mercancias.str());

  CellText m;
  m.title("MERCANCIA")
      .cell("Bienes Transportados", "40151510")
      .cell("Descripcion", "Bomba centrífuga de 3 HP")
      .cell("Cantidad", "2")
      .cell("Clave Unidad", "H87")
      .cell("Unidad", "Pieza")
      .cell("Material Peligroso", "No")
      .cell("Peso en Kg", "180.000")
      .cell("Valor de Mercancia", "$ 17,900.00")
      .cell("Moneda", "MXN");
  // Titles and cells chain, so a CANTIDAD TRANSPORTA block follows the first item within the same
  // text.
  m.title("CANTIDAD TRANSPORTA").cell("Cantidad", "2").cell("ID Origen", "OR000001").cell("ID Destino", "DE000002");
  m.title("MERCANCIA")
      .cell("Bienes Transportados", "26121609")
      .cell("Descripcion", "Cable THW calibre 12 AWG")
      .cell("Cantidad", "4")
      .cell("Clave Unidad", "XRO")
      .cell("Material Peligroso", "No")
      .cell("Peso en Kg", "1350.000")
      .cell("Valor de Mercancia", "$ 5,556.00")
      .cell("Moneda", "MXN");
  d.set("Mercancia", m.str());

  d.set("CveTransporteTitle", "AUTOTRANSPORTE");
  CellText a;
  a.title("AUTOTRANSPORTE").cell("Permiso SCT", "TPAF01").cell("Numero de Permiso SCT", "0X2XTXZ0X5X0X3X2X1X0");
  a.title("IDENTIFICACION VEHICULAR")
      .cell("Configuracion Vehicular", "C2 (Camión Unitario (2 ejes))")
      .cell("Peso Bruto Vehicular", "7.5")
      .cell("Placa", "501AA5L")
      .cell("Año Modelo", "2020");
  a.title("SEGUROS")
      .cell("Aseguradora Responsabilidad Civil", "SEGUROS DEL CENTRO SA")
      .cell("Poliza Responsabilidad Civil", "RC-123456");
  d.set("CveTransporte", a.str());

  CellText f;
  f.title("FIGURA TRANSPORTE")
      .cell("Tipo", "01 (Operador)")
      .cell("RFC", "RAGL800101AB1")
      .cell("Numero de Licencia", "QRO0012345")
      .cell("Nombre", "LUIS RAMIREZ GARCIA");
  d.set("FiguraTransporte", f.str());

  // The whole complement in one text, which the shipped template prints.  (The program
  // lays it out as one grid; the texts one after the other, each with its own opening,
  // print alike but for a blank line here and there.)
  d.set("MediosDeTransporte", "AUTOTRANSPORTE");
  d.set("CartaPorteCompleta", header.str() + ub.str() + mercancias.str() + m.str() + a.str() + f.str());
}

void addAddenda(Document& d) {
  // Builds a long indented text: a header, sixty partida blocks whose numbers are derived from i
  // (for i = 1, material MAT-400037 and quantity 2), and a closing block.
  d.extraPage = "Addenda";
  std::string dump = "[cfdi:Addenda]\r\n|\t[ord:Pedido]\r\n|\t|\tnumero  =  PO-778812\r\n|\t|\tfecha  =  "
                     "2023-04-28\r\n|\t|\tcomprador  =  Lic. Ana Torres\r\n";
  for (int i = 1; i <= 60; ++i) {
    const std::string n = std::to_string(i);
    dump += "|\t|\t[ord:Partida]\r\n|\t|\t|\tlinea  =  " + n + "\r\n|\t|\t|\tmaterial  =  MAT-" +
            std::to_string(400000 + i * 37) + "\r\n|\t|\t|\tcantidad  =  " + std::to_string(i % 9 + 1) +
            "\r\n|\t|\t|\t[ord:Entrega]\r\n|\t|\t|\t|\talmacen  =  CEDIS Monterrey, andén " + std::to_string(i % 6 + 1) +
            "\r\n";
  }
  dump += "|\t[ord:Fin]\r\n|\t|\ttotalPartidas  =  60\r\n";
  d.set("Addenda", dump);
}

void addAcuse(Document& d) {
  // Cancellation acknowledgement fields for the Acuse page, with a seeded seal of their own.
  d.extraPage = "Acuse";
  d.set("FechaCancelacion", "2023-06-02  18:44:10");
  d.set("EstatusUUID", "201.Solicitud de cancelacion enviada");
  d.set("SelloAcuseSAT", seal(91, 344));
}

// ---- running -----------------------------------------------------------------------------

namespace {

// What every module also hands over, derived here from the sample's parameters and rows the
// way the modules derive it from the document: the currency code and exchange rate without
// their labels, the stamp's legend alone, every tax line as a row, every payment as rows,
// and (none in these samples) the complement sections.
Document withEverything(Document d) {
  // An explicit ClaveMoneda is kept. Otherwise it comes from Moneda without its parentheses, so
  // (USD) gives USD and (XXX) gives XXX, while a missing or two-character Moneda gives MXN.
  if (d.get("ClaveMoneda").empty()) {
    const std::string m = d.get("Moneda");
    d.set("ClaveMoneda", m.size() > 2 && m.front() == '(' ? m.substr(1, m.size() - 2) : "MXN");
  }
  const std::string tc = d.get("TipoCambio");
  // Takes the text after ': ' and drops the last character, the closing parenthesis, so (Tipo de
  // Cambio : 17.2345) gives 17.2345. A TipoCambio without ': ' sets nothing.
  if (const auto p = tc.find(": "); p != std::string::npos) d.set("ValorTipoCambio", tc.substr(p + 2, tc.size() - p - 3));
  const std::string leyenda = d.get("Leyenda");
  // LeyendaTimbre is set only when something follows ': '. The samples' legend ends at the colon,
  // so it stays unset.
  if (const auto p = leyenda.find(": "); p != std::string::npos && p + 2 < leyenda.size())
    d.set("LeyendaTimbre", leyenda.substr(p + 2));

  auto impuestos = std::make_shared<Table>(
      std::vector<Column>{str("Impuesto", 50), str("Tasa", 30), str("Importe", 20)},
      std::vector<std::vector<std::string>>{});
  // Collects Impuesto0, Impuesto1 and so on into ImpuestosConn, stopping at the first number with
  // an empty Impuesto, so a gap hides all later lines.
  for (int n = 0;; ++n) {
    const std::string k = std::to_string(n);
    if (d.get("Impuesto" + k).empty()) break;
    impuestos->rows().push_back({d.get("Impuesto" + k), d.get("Tasa" + k), d.get("Importe" + k)});
  }
  d.sources["ImpuestosConn"] = impuestos;

  // One payment with the related documents of the sample's RDPConn rows.
  const std::vector<std::string> pagoColumnas = {
      "Pago", "FechaPago", "FormaDePagoP", "MonedaP", "TipoCambioP", "Monto", "NumOperacion", "RfcEmisorCtaOrd",
      "NomBancoOrdExt", "CtaOrdenante", "RfcEmisorCtaBen", "CtaBeneficiario", "TipoCadPago", "CertPago", "CadPago",
      "SelloPago", "Documentos", "Documento", "IdDocumento", "Serie", "Folio", "MonedaDR", "EquivalenciaDR",
      "TipoCambioDR", "MetodoDePagoDR", "NumParcialidad", "ImpSaldoAnt", "ImpPagado", "ImpSaldoInsoluto",
      "ObjetoImpDR"};
  std::vector<Column> columnas;
  for (const std::string& c : pagoColumnas) columnas.push_back(str(c.c_str(), 20));
  columnas.push_back(memo("ImpuestosDR"));
  columnas.push_back(memo("ImpuestosPago"));
  auto pagos = std::make_shared<Table>(columnas, std::vector<std::vector<std::string>>{});
  // Prefers the 4.0 table, then the 3.3 one; the older generation has neither, so rdp is null.
  const auto rdp = d.sources.count("RDPConn20") ? d.sources.at("RDPConn20") : d.sources.count("RDPConn") ? d.sources.at("RDPConn") : nullptr;
  // A payment is built only when the document has a FechaPago and at least one related-document
  // row. Invoices and payroll have empty tables, so PagosConn stays empty for them.
  if (!d.get("FechaPago").empty() && rdp && !rdp->rows().empty()) {
    std::vector<std::string> pago(columnas.size());
    // Cells 1 to 15, FechaPago through SelloPago, come from parameters of the same name; cell 0
    // numbers the payment and cell 16 counts its documents.
    for (std::size_t i = 1; i < 16; ++i) pago[i] = d.get(pagoColumnas[i]);
    pago[0] = "1";
    pago[16] = std::to_string(rdp->rows().size());
    pagos->rows().push_back(pago);
    const bool v20 = d.sources.count("RDPConn20") != 0;
    int k = 0;
    // Each related document gets its own row after the payment row, numbered in cell 17, with
    // IdDocumento through MonedaDR copied from its first four cells.
    for (const auto& r : rdp->rows()) {
      std::vector<std::string> doc(columnas.size());
      doc[17] = std::to_string(++k);
      for (std::size_t i = 0; i < 4; ++i) doc[18 + i] = r[i];
      // 4.0 rows carry EquivalenciaDR, then the installment and the three balances in cells 25 to
      // 28, then ObjetoImpDR and the taxes memo. 3.3 rows carry TipoCambioDR and MetodoDePagoDR
      // instead, and no taxes.
      if (v20) {
        doc[22] = r[4];
        for (std::size_t i = 0; i < 4; ++i) doc[25 + i] = r[5 + i];
        doc[29] = r[9];
        doc[30] = r[10];
      } else {
        doc[23] = r[4];
        doc[24] = r[5];
        for (std::size_t i = 0; i < 4; ++i) doc[25 + i] = r[6 + i];
      }
      pagos->rows().push_back(doc);
    }
    // A last row that holds only the payment-level taxes, in the final memo column.
    if (!d.get("ImpuestosP").empty()) {
      std::vector<std::string> t(columnas.size());
      t.back() = d.get("ImpuestosP");
      pagos->rows().push_back(t);
    }
  }
  d.sources["PagosConn"] = pagos;

  // The section table always has twenty string columns and no rows.
  std::vector<Column> secciones;
  for (const char* c : {"Seccion", "Subseccion", "Etiqueta1", "Valor1", "Etiqueta2", "Valor2", "Etiqueta3", "Valor3",
                        "Ancho", "Encabezado", "Tabla4", "Tabla8", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8"})
    secciones.push_back(str(c, 30));
  d.sources["ComplementosConn"] = std::make_shared<Table>(secciones, std::vector<std::vector<std::string>>{});
  return d;
}

// Registers every row table before opening the template, then clears the parameters and sets them
// last, so none from a previous document remain. Each picture, the page list and the connection
// are set only when requireComponent returns true for that component. The engine gets raw pointers
// from the shared tables, so doc must outlive the engine's use of them, which renderPdf and layout
// ensure by holding it until close.
void prepare(engine::QtEngine& e, const std::string& tpl, const Document& doc, const std::string& logo) {
  using report::ComponentKind;
  for (const auto& [name, table] : doc.sources) e.registerRowSource(name, table.get());
  e.open(tpl);
  e.clearParams();
  const std::string main = "Report2.MainPage";
  if (report::requireComponent(e, ComponentKind::Page, main)) {
    if (!logo.empty() && report::requireComponent(e, ComponentKind::Bitmap, "Bitmap1", main))
      e.setBitmapFile(main, "Bitmap1", logo);
    // Each picture uses a different seed, 1 for the stamp, 2 for the hospital code and 3 for the
    // complement, so the codes on a page differ.
    if (doc.stamped && report::requireComponent(e, ComponentKind::Bitmap, "QRCode", main))
      e.setBitmapImage(main, "QRCode", qrPicture(1));
    if (doc.hospitalQr && report::requireComponent(e, ComponentKind::Bitmap, "QRCodeHospital", main))
      e.setBitmapImage(main, "QRCodeHospital", qrPicture(2));
  }
  if (!doc.extraPage.empty()) {
    const std::string extra = "Report2." + doc.extraPage;
    // The extra page prints after the main page only when the template has that page.
    if (report::requireComponent(e, ComponentKind::Page, extra)) e.setPageList({main, extra});
    if (doc.cartaPorteQr && report::requireComponent(e, ComponentKind::Bitmap, "QRCodeCP", extra))
      e.setBitmapImage(extra, "QRCodeCP", qrPicture(3));
  }
  if (report::requireComponent(e, ComponentKind::DataView, "DataView1"))
    e.setConnectionName("DataView1", "cfdRvDataSetConn" + suffix(doc.generation));
  // Parameters go to the engine in the Document's order.
  for (const auto& [name, value] : doc.params) e.setParam(name, value);
}

}  // namespace

void renderPdf(engine::QtEngine& e, const std::string& tpl, const Document& sample, const std::string& pdf,
               const std::string& logo) {
  // Works on an enriched copy, so the caller's sample is unchanged and one sample can feed several
  // runs.
  const Document doc = withEverything(sample);
  // The destination is set before prepare opens the template.
  e.setDestination(report::Destination::File, pdf);
  prepare(e, tpl, doc, logo);
  e.execute();
  e.close();
}

engine::Document layout(engine::QtEngine& e, const std::string& tpl, const Document& sample,
                        const std::string& logo) {
  const Document doc = withEverything(sample);
  prepare(e, tpl, doc, logo);
  // Returns the laid-out pages without executing to a destination. The engine is closed while doc,
  // whose tables the engine points to, is still alive.
  engine::Document out = e.layout();
  e.close();
  return out;
}

// Draws a 200 x 200 grayscale picture with the shape of a QR code, with white as 255 and dark as
// 0. The 29 modules of 6 pixels take 174 pixels, which leaves 13 white pixels on each side.
report::Image qrPicture(unsigned seed) {
  // Version 3 (29 modules) at 6 pixels a module with a quiet zone.
  report::Image img;
  img.width = img.height = 200;
  img.gray.assign(200 * 200, 255);
  const int n = 29, px = 6, off = (200 - n * px) / 2;
  std::uint32_t x = seed * 7919u + 17u;
  // For module (r, c) and a finder whose top-left is (r0, c0), returns -1 outside the 9 x 9 area
  // around the finder and 0 in its one-module light border. Inside the 7 x 7 pattern the module is
  // dark except on the ring at distance 2 from the centre, which gives a dark frame, a light ring
  // and a dark 3 x 3 core.
  auto finder = [](int r, int c, int r0, int c0) -> int {
    const int dr = r - r0, dc = c - c0;
    if (dr < -1 || dc < -1 || dr > 7 || dc > 7) return -1;
    if (dr < 0 || dc < 0 || dr > 6 || dc > 6) return 0;
    const int ring = std::max(std::abs(dr - 3), std::abs(dc - 3));
    return ring == 2 ? 0 : 1;
  };
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      int dark = -1;
      // Finders sit at the top-left, top-right and bottom-left corners; the first area that
      // contains the module decides its colour.
      for (auto [r0, c0] : {std::pair{0, 0}, {0, n - 7}, {n - 7, 0}})
        if (dark < 0) dark = finder(r, c, r0, c0);
      // Outside the finders, row 6 and column 6 alternate dark and light, like timing patterns.
      if (dark < 0 && (r == 6 || c == 6)) dark = (r + c) % 2 == 0;
      if (dark < 0) {
        // Every other module is a pseudo-random bit from the seeded generator, so the same seed
        // always draws the same picture.
        x = x * 1103515245u + 12345u;
        dark = (x >> 16) & 1;
      }
      if (!dark) continue;
      // Fills the module's 6 x 6 block, shifted by the quiet zone, in the row-major buffer.
      for (int y = 0; y < px; ++y)
        for (int k = 0; k < px; ++k) img.gray[(off + r * px + y) * 200 + off + c * px + k] = 0;
    }
  return img;
}

// Draws a 640 x 320 logo on a transparent background, a teal circle with an amber triangle and two
// lines of text, then saves it to path. QImage picks the file format from the extension, and a
// failed save throws.
void writeLogo(const std::string& path) {
  QImage logo(640, 320, QImage::Format_ARGB32);
  logo.fill(Qt::transparent);
  QPainter p(&logo);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor teal(0x0e, 0x6b, 0x6b), amber(0xd9, 0x8e, 0x04);
  QPainterPath drop;
  drop.addEllipse(QRectF(20, 60, 200, 200));
  p.fillPath(drop, teal);
  p.setBrush(amber);
  p.setPen(Qt::NoPen);
  p.drawPolygon(QPolygonF({QPointF(70, 210), QPointF(120, 100), QPointF(170, 210)}));
  QFont f("Liberation Sans");
  f.setPixelSize(92);
  f.setBold(true);
  p.setFont(f);
  p.setPen(teal);
  p.drawText(QRectF(240, 50, 400, 120), Qt::AlignLeft | Qt::AlignVCenter, "Bajío");
  f.setPixelSize(46);
  f.setBold(false);
  p.setFont(f);
  p.setPen(amber);
  p.drawText(QRectF(244, 160, 400, 80), Qt::AlignLeft | Qt::AlignVCenter, "comercializadora");
  p.end();
  if (!logo.save(QString::fromStdString(path))) throw std::runtime_error("cannot write " + path);
}

// Absolute path of a shipped template under the source tree; TEZMORA_SOURCE_DIR must be defined
// when building.
std::string templatePath(const std::string& name) { return std::string(TEZMORA_SOURCE_DIR) + "/templates/" + name; }

}  // namespace tz::templates::sample
