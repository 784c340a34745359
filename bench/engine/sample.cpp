/*
 * Supplies fixed sample input for the engine benchmarks and the render tool. setInvoiceParams and
 * setCartaPorteParams push named display strings into any report::Engine. Concepts serves
 * generated concept rows through the RowSource interface. qrLikeImage and writeLogo make the two
 * pictures a template places. Concepts must declare its columns in the same order that row writes
 * its ten values. writeLogo paints text with QPainter and QFont, so a Qt application object has to
 * exist first.
 */
#include "sample.h"

#include "util/utf.h"

#include <QFont>
#include <QPainter>

#include <cstdint>

namespace tz::engine::sample {

void setInvoiceParams(report::Engine& e) {
  // Names are the template's parameter names. Values are already formatted for display: money with
  // "$" and thousands separators, codes with their descriptions.
  const std::pair<const char*, std::string> params[] = {
      {"Version", "4.0"},
      {"Serie", "FA"},
      {"Folio", "10482"},
      {"Fecha", "2023-05-01  10:20:30"},
      {"FormaPago", "03 (Transferencia electrónica de fondos)"},
      {"MetodoPago", "PUE (Pago en una sola exhibición)"},
      {"NoCertificado", "30001000000400002434"},
      {"CondicionesDePago", "Contado"},
      {"Subtotal", "$ 48,250.00"},
      {"Descuento", "$ 1,250.00"},
      {"Total", "$ 54,520.00"},
      {"TotalTxt", "(CINCUENTA Y CUATRO MIL QUINIENTOS VEINTE PESOS 00/100 M.N.)"},
      {"TipoDeComprobante", "I (Ingreso)"},
      {"Exportacion", "01 (No aplica)"},
      {"LugarExpedicion", "76000"},
      {"EmisorRFC", "CBA010203XY1"},
      {"EmisorNombre", "COMERCIALIZADORA DEL BAJIO"},
      {"EmisorRegimenFiscal", "601 (General de Ley Personas Morales)"},
      {"ReceptorRFC", "PEMJ800101AB2"},
      {"ReceptorNombre", "JUAN PEREZ MARTINEZ"},
      {"ReceptorCP", "03100"},
      {"ReceptorRegimenFiscal", "612 (Personas Físicas con Actividades Empresariales y Profesionales)"},
      {"ReceptorUsoCFDI", "G03 (Gastos en general)"},
      {"Impuesto0", "002 (IVA) Base 47000.00"},
      {"Tasa0", "Tasa 0.160000"},
      {"Importe0", "$ 7,520.00"},
      {"UUID", "6F1A2B3C-4D5E-4F60-8A9B-0C1D2E3F4A5B"},
      {"FechaTimbrado", "2023-05-01T10:21:02"},
      {"RfcProvCertif", "\r\nRFC del PAC : SAT970701NN3"},
      {"Leyenda", "\r\nLeyenda : "},
      {"NoCertificadoSAT", "30001000000400002495"},
      {"Sello",
       "HZtBOnW1YQCqM9a6lRl4kY0Xy4m3k1qk0bU3C2lKxC8a6k5r3d0S6a9m2s1G2o8kq3PaZr1Pj8x0Yv6GJq8h3sK9"
       "M1Y5n6dT2l0q4wXyZ3vQ7cJk2b0R1t6e8f9g0h1i2j3k4l5m6n7o8p9q0r1s2t3u4v5w6x7y8z9A0B1C2D3E4F5G"
       "6H7I8J9K0L1M2N3O4P5Q6R7S8T9U0V1W2X3Y4Z5a6b7c8d9e0f1g2h3i4j5k6l7m8n9o0p1q2r3s4t5u6v7w8x9y=="},
      {"SelloSAT",
       "Kp3xT0a9b8c7d6e5f4g3h2i1j0k9l8m7n6o5p4q3r2s1t0u9v8w7x6y5z4A3B2C1D0E9F8G7H6I5J4K3L2M1N0O9P8"
       "Q7R6S5T4U3V2W1X0Y9Z8a7b6c5d4e3f2g1h0i9j8k7l6m5n4o3p2q1r0s9t8u7v6w5x4y3z2A1B0C9D8E7F6G5H4I3"
       "J2K1L0M9N8O7P6Q5R4S3T2U1V0W9X8Y7Z6a5b4c3d2e1f0g9h8i7j6k5l4m3n2o1p0q9r8s7t6u5v4w3x2y1z0A9=="},
      {"CadOriginal",
       "||1.1|6F1A2B3C-4D5E-4F60-8A9B-0C1D2E3F4A5B|2023-05-01T10:21:02|SAT970701NN3|HZtBOnW1YQCqM9a6"
       "lRl4kY0Xy4m3k1qk0bU3C2lKxC8a6k5r3d0S6a9m2s1G2o8kq3PaZr1Pj8x0Yv6GJq8h3sK9M1Y5n6dT2l0q4wXyZ3vQ7"
       "cJk2b0R1t6e8f9g0h1i2j3k4l5m6n7o8p9q0r1s2t3u4v5w6x7y8z9A0B1C2D3E4F5G6H7I8J9K0L1M2N3O4P5Q6R7S8T9"
       "U0V1W2X3Y4Z5a6b7c8d9e0f1g2h3i4j5k6l7m8n9o0p1q2r3s4t5u6v7w8x9y==|30001000000400002495||"},
      {"CondicionesVenta", "Precios sujetos a cambio sin previo aviso. Garantía de 90 días en mano de obra."},
  };
  for (const auto& [name, value] : params) e.setParam(name, value);
}

void setCartaPorteParams(report::Engine& e) {
  const std::string base =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2058{\\fonttbl{\\f0\\fnil\\fcharset0 Monospac821 BT;}}"
      "\\viewkind4\\uc1\\pard\\f0\\fs18 ";
  // Pads with spaces to 33 UTF-16 units so two labels line up as columns in the monospaced RTF
  // font. Longer strings are left unchanged. Example: "Unidad de Peso: KGM" is 19 units long and
  // gets 14 spaces.
  auto pad = [](std::string s) {
    while (utf16Length(s) < 33) s += ' ';
    return s;
  };
  // The title line is written unpadded and ends with a paragraph break. Each later line holds
  // padded labels followed by one unpadded label.
  e.setParam("Header", base + pad("Version del Complemento de la Carta Porte: 3.0").substr(0, 0) +
                           "Version del Complemento de la Carta Porte: 3.0\\par " +
                           pad("idCCP: CCC5a1b2c-3d4e-5f60-7a8b-9c0d1e2") + "\\par " +
                           pad("Transporte Internacional: No") + pad("Total Distancia Recorrida: 12") +
                           "Registro ISTMO: No\\par ");
  std::string u = base;
  // Two locations, origin then destination. Each gets a coloured bold heading, then type and ID
  // share one padded line.
  for (int i = 0; i < 2; ++i) {
    u += "\\par\\cf2\\fs25\\b UBICACION\\b0\\cf1\\fs18\\par ";
    u += pad(i == 0 ? "Tipo de Ubicacion: Origen" : "Tipo de Ubicacion: Destino");
    u += pad(i == 0 ? "ID Ubicacion: OR000001" : "ID Ubicacion: DE000002");
    u += "RFC Remite o Destino: CBA010203XY1\\par ";
    u += "Nombre Remite o Destino: COMERCIALIZADORA DEL BAJIO\\par ";
    u += pad("Fecha Salida o Llegada: 2023-05-01T08:00:00") + "\\par ";
  }
  e.setParam("Ubicaciones", u);
  e.setParam("Mercancias", base + "\\cf2\\fs25\\b MERCANCIAS\\b0\\cf1\\fs18\\par " +
                               pad("Peso Bruto Total: 1500.000") + pad("Unidad de Peso: KGM") +
                               "Numero Total de Mercancias: 2\\par ");
}

// The order must match the order of the writes in row(). Descripcion is the only memo column; the
// rest are strings.
std::vector<report::Column> Concepts::columns() {
  using report::Column;
  using report::ColumnType;
  return {{"ClaveProdServ", ColumnType::String, 16, "", ""},
          {"NoIdentificacion", ColumnType::String, 21, "", ""},
          {"Cantidad", ColumnType::String, 16, "", ""},
          {"ClaveUnidad", ColumnType::String, 16, "", ""},
          {"Unidad", ColumnType::String, 16, "unidad", ""},
          {"Descripcion", ColumnType::Memo, 1, "", ""},
          {"ValorUnitario", ColumnType::String, 16, "", ""},
          {"Importe", ColumnType::String, 16, "", ""},
          {"Descuento", ColumnType::String, 16, "", ""},
          {"ObjetoImp", ColumnType::String, 16, "", ""}};
}

void Concepts::row(int i, report::RowWriter& out) {
  static const char* const names[] = {
      "Tornillo hexagonal de acero inoxidable 3/8 x 2 pulgadas",
      "Servicio de mantenimiento preventivo a equipo de bombeo",
      "Cable THW calibre 12 AWG color negro, rollo de 100 m",
      "Licencia anual de software de control de inventarios"};
  // Item numbers are 1-based, so row 0 prints "partida 1".
  const std::string n = std::to_string(i + 1);
  // The four names repeat. For example, i = 5 gives names[1] with " (partida 6)".
  std::string d = std::string(names[i % 4]) + " (partida " + n + ")";
  // The CRLF puts the tax line on a second line inside the memo cell.
  d += "\r\nImpuesto Trasladado: 002 (IVA)    Base: $1175.00    Tipo Factor: Tasa=0.160000    Importe: $188.00";
  // The product key cycles through ten values, 31161500 to 31161509.
  out.writeString("3116150" + std::to_string(i % 10));
  out.writeString("SKU-" + n);
  // The quantity cycles from 1 to 7 and repeats every seven rows.
  out.writeString(std::to_string(1 + i % 7) + ".00");
  out.writeString("H87");
  out.writeString("Pieza");
  out.writeMemo(toUtf16(d));
  out.writeString("1,175.00");
  // Importe is 1175 × quantity without a thousands separator. For example, i = 3 gives "$
  // 4700.00".
  out.writeString("$ " + std::to_string(1175 * (1 + i % 7)) + ".00");
  // Descuento is empty on every row.
  out.writeString("");
  out.writeString("02");
}

report::Image qrLikeImage() {
  // 29 modules (version 3) at 6 pixels plus a quiet zone; finder patterns and a fixed
  // pseudo-random fill.
  report::Image img;
  // A single grey channel, starting all white (255).
  img.width = img.height = 200;
  img.gray.assign(200 * 200, 255);
  // off = (200 − 29 × 6) / 2 = 13 pixels of white margin on each side.
  const int n = 29, px = 6, off = (200 - n * px) / 2;
  std::uint32_t seed = 12345;
  auto dark = [&](int r, int c) {
    // Returns −1 outside the 7 × 7 square whose corner is (r0, c0). Returns 0 on its ring at
    // distance 2 from the centre. Returns 1 elsewhere, which is the outer ring and the 3 × 3 core.
    auto finder = [](int r0, int c0, int r1, int c1) -> int {
      const int dr = r1 - r0, dc = c1 - c0;
      if (dr < 0 || dc < 0 || dr > 6 || dc > 6) return -1;
      const int ring = std::max(std::abs(dr - 3), std::abs(dc - 3));
      return ring == 2 ? 0 : 1;
    };
    // Finder squares sit at the top-left, top-right and bottom-left. The one-module band around
    // each stays light.
    for (auto [fr, fc] : {std::pair{0, 0}, {0, n - 7}, {n - 7, 0}}) {
      const int f = finder(fr, fc, r, c);
      if (f >= 0) return f == 1;
      if (r >= fr - 1 && r <= fr + 7 && c >= fc - 1 && c <= fc + 7) return false;
    }
    // Row 6 and column 6 alternate dark and light. They are checked after the finders, so they
    // never overwrite them.
    if (r == 6) return c % 2 == 0;
    if (c == 6) return r % 2 == 0;
    // The fixed seed makes every call produce the same picture. The state advances only for
    // modules that reach this line, in row-by-row order.
    seed = seed * 1103515245 + 12345;
    return ((seed >> 16) & 1) != 0;
  };
  // Each dark module fills a 6 × 6 block at off + module × 6 in each direction.
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      if (dark(r, c))
        for (int y = 0; y < px; ++y)
          for (int x = 0; x < px; ++x) img.gray[(off + r * px + y) * 200 + off + c * px + x] = 0;
  return img;
}

void writeLogo(const std::string& path) {
  // The transparent background keeps the alpha channel, so only the shapes and text are opaque.
  QImage logo(600, 300, QImage::Format_ARGB32);
  logo.fill(Qt::transparent);
  QPainter p(&logo);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x1f, 0x3f, 0x77));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(10, 40, 220, 220), 40, 40);
  p.setBrush(QColor(0xe0, 0x8a, 0x1e));
  p.drawEllipse(QRectF(150, 160, 90, 90));
  QFont f("Liberation Sans");
  f.setPixelSize(120);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  // "CB" is centred inside the rounded square's rectangle.
  p.drawText(QRectF(10, 40, 220, 220), Qt::AlignCenter, "CB");
  p.setPen(QColor(0x1f, 0x3f, 0x77));
  f.setPixelSize(64);
  p.setFont(f);
  p.drawText(QRectF(250, 60, 350, 90), Qt::AlignLeft | Qt::AlignVCenter, "Comercial");
  p.setPen(QColor(0xe0, 0x8a, 0x1e));
  p.drawText(QRectF(250, 150, 350, 90), Qt::AlignLeft | Qt::AlignVCenter, "del Bajío");
  p.end();
  // QImage picks the file format from the path's extension.
  logo.save(QString::fromStdString(path));
}

}  // namespace tz::engine::sample
