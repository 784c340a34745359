#include "qr/codigo_de_barras.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "util/utf.h"

namespace tz {
namespace {

// Reads a whole text as a number with "." as decimal mark, whatever the process locale.
// TODO: switch to the shared number parser of util/ once it exists.
// Surrounding spaces and a leading "+" are accepted; anything else that is not a finite
// number gives 0.
double parseAmount(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) return 0;
  }
  if (s.empty()) return 0;
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return 0;
  return v;
}

}  // namespace

TCodigoDeBarras::TCodigoDeBarras() : BMP(200, 200, kWhite) {
  QRCode.marginPixels = 0;
  QRCode.correctionLevel = TQRCodeECLevel::LEVEL_M;
}

std::string TCodigoDeBarras::formatTotal(std::string_view Total) {
  const double v = parseAmount(Total);
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  std::string s = ec == std::errc() ? std::string(buf, end) : std::string("0.000000");
  // Right-aligned in 17 characters with the padding written as zeros.
  if (s.size() < 17) s.insert(0, 17 - s.size(), '0');
  return s;
}

std::string TCodigoDeBarras::payloadQRCodeBMP(std::string_view RFCEmisor, std::string_view RFCReceptor,
                                              std::string_view Total, std::string_view UUID) {
  std::string p;
  p.append("?re=").append(RFCEmisor);
  p.append("&rr=").append(RFCReceptor);
  p.append("&tt=").append(formatTotal(Total));
  p.append("&id=").append(UUID);
  return p;
}

std::string TCodigoDeBarras::payloadQRCodeBMP33(std::string_view UUID, std::string_view RFCEmisor,
                                                std::string_view RFCReceptor, std::string_view Total,
                                                std::string_view Sello) {
  // Last eight characters, counted as UTF-16 code units like every printed length.
  const std::u16string sello16 = toUtf16(Sello);
  const std::string fe =
      sello16.size() <= 8 ? std::string(Sello) : toUtf8(std::u16string_view(sello16).substr(sello16.size() - 8));
  std::string p = "https://";
  p.append(kHostVerificacionCFDI).append("/default.aspx?&id=").append(UUID);
  p.append("&re=").append(RFCEmisor);
  p.append("&rr=").append(RFCReceptor);
  p.append("&tt=").append(Total);
  p.append("&fe=").append(fe);
  return p;
}

std::string TCodigoDeBarras::payloadQRCodeCP(std::string_view IdCCP, std::string_view FechaOrig,
                                             std::string_view FechaTimb) {
  std::string p = "https://";
  p.append(kHostVerificacionCFDI).append("/verificaccp/default.aspx?IdCCP=").append(IdCCP);
  p.append("&FechaOrig=").append(FechaOrig);
  p.append("&FechaTimb=").append(FechaTimb);
  return p;
}

bool TCodigoDeBarras::paint(std::string payload) {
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
