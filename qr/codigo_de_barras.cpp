/*
 * Builds the verification payload of each schema generation and paints it, through QRCode, into
 * the one BMP bitmap. Each QRCode* method replaces what the previous call painted. Modulos and
 * NumeroDeModulos read the symbol back from QRCode's matrix only while the symbol covers BMP
 * exactly.
 */
#include "qr/codigo_de_barras.h"

#include <charconv>
#include <utility>

#include "util/number.h"
#include "util/utf.h"

namespace tz {

// A zero margin is needed for NumeroDeModulos to report the symbol; a margin or offset set later
// makes it return 0.
TCodigoDeBarras::TCodigoDeBarras() : BMP(200, 200, kWhite) {
  QRCode.marginPixels = 0;
  QRCode.correctionLevel = TQRCodeECLevel::LEVEL_M;
}

std::string TCodigoDeBarras::formatTotal(std::string_view Total) {
  // Exact binary-to-decimal conversion, as the C "%17.6f" does, but without its locale.
  const double v = parseNumberOr(Total, 0.0);
  // 400 characters hold any finite double in fixed notation with six decimals (at most 309 integer
  // digits); a failed conversion falls back to "0.000000".
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  std::string s = ec == std::errc() ? std::string(buf, end) : std::string("0.000000");
  // Right-aligned in 17 characters with the padding written as zeros.
  if (s.size() < 17) s.insert(0, 17 - s.size(), '0');
  // For "1234.5", to_chars gives "1234.500000" (eleven characters), and six zeros in front make
  // "0000001234.500000".
  return s;
}

std::string TCodigoDeBarras::payloadQRCodeBMP(std::string_view RFCEmisor, std::string_view RFCReceptor,
                                              std::string_view Total, std::string_view UUID) {
  std::string p;
  p.append("?re=").append(RFCEmisor);
  p.append("&rr=").append(RFCReceptor);
  p.append("&tt=").append(formatTotal(Total));
  // The UUID and both RFCs of this older query go in unchanged; only the total is reformatted.
  p.append("&id=").append(UUID);
  return p;
}

std::string TCodigoDeBarras::RfcEnConsulta(std::string_view rfc) {
  // An "&" in an RFC ("H&E951128469") would end the query parameter there and the
  // verification would fail; the printed-representation rules write it as an entity.
  std::string r;
  // The result is at least rfc's length; each "&" adds four more characters.
  r.reserve(rfc.size());
  for (char c : rfc) {
    if (c == '&') {
      r.append("&amp;");
    } else {
      r.push_back(c);
    }
  }
  return r;
}

std::string TCodigoDeBarras::payloadQRCodeBMP33(std::string_view UUID, std::string_view RFCEmisor,
                                                std::string_view RFCReceptor, std::string_view Total,
                                                std::string_view Sello) {
  // Last eight characters, counted as UTF-16 code units like every printed length.
  const std::u16string sello16 = toUtf16(Sello);
  // A Sello of eight or fewer UTF-16 units is kept whole; a longer one keeps its last eight units,
  // converted back to UTF-8, so an "ñ" counts as one character, not two bytes.
  const std::string fe =
      sello16.size() <= 8 ? std::string(Sello) : toUtf8(std::u16string_view(sello16).substr(sello16.size() - 8));
  std::string p = "https://";
  p.append(kHostVerificacionCFDI).append("/default.aspx?&id=").append(UUID);
  p.append("&re=").append(RfcEnConsulta(RFCEmisor));
  p.append("&rr=").append(RfcEnConsulta(RFCReceptor));
  // The 3.3/4.0 total goes in exactly as given, unlike the older query.
  p.append("&tt=").append(Total);
  p.append("&fe=").append(fe);
  return p;
}

std::string TCodigoDeBarras::payloadQRCodeCP(std::string_view IdCCP, std::string_view FechaOrig,
                                             std::string_view FechaTimb) {
  std::string p = "https://";
  // The transport-document query uses the same host; its id and both dates are appended as given.
  p.append(kHostVerificacionCFDI).append("/verificaccp/default.aspx?IdCCP=").append(IdCCP);
  p.append("&FechaOrig=").append(FechaOrig);
  p.append("&FechaTimb=").append(FechaTimb);
  return p;
}

int TCodigoDeBarras::NumeroDeModulos() const {
  // Only then do the matrix's modules map onto BMP one-to-one when scaled.
  const bool exacto = QRCode.marginPixels == 0 && QRCode.offsetX == 0 && QRCode.offsetY == 0 &&
                      QRCode.width == BMP.width() && QRCode.height == BMP.height();
  return exacto ? QRCode.matrix().size() : 0;
}

std::vector<Color> TCodigoDeBarras::Modulos() const {
  const int n = NumeroDeModulos();
  std::vector<Color> m(static_cast<std::size_t>(n) * n);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      m[static_cast<std::size_t>(r) * n + c] = QRCode.matrix().dark(c, r) ? QRCode.barColor : QRCode.backColor;
  return m;
}

bool TCodigoDeBarras::paint(std::string payload) {
  // The payload stays in QRCode.code whether or not the painting succeeds.
  QRCode.code = std::move(payload);
  return QRCode.paintBarcodeAutoSize(BMP);
}

bool TCodigoDeBarras::QRCodeBMP(std::string_view RFCEmisor, std::string_view RFCReceptor, std::string_view Total,
                                std::string_view UUID) {
  return paint(payloadQRCodeBMP(RFCEmisor, RFCReceptor, Total, UUID));
}

bool TCodigoDeBarras::QRCodeBMP33(std::string_view UUID, std::string_view RFCEmisor, std::string_view RFCReceptor,
                                  std::string_view Total, std::string_view Sello) {
  return paint(payloadQRCodeBMP33(UUID, RFCEmisor, RFCReceptor, Total, Sello));
}

bool TCodigoDeBarras::QRCodeCP(std::string_view IdCCP, std::string_view FechaOrig, std::string_view FechaTimb) {
  return paint(payloadQRCodeCP(IdCCP, FechaOrig, FechaTimb));
}

}  // namespace tz
