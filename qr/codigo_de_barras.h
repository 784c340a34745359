#pragma once
// The QR verification code printed on stamped documents: builds the payload of each
// schema generation and paints its symbol into one 200 x 200 bitmap.
#include <string>
#include <string_view>
#include <vector>

#include "qr/qr_code.h"
#include "qr/raster.h"

namespace tz {

// The tax authority's CFDI verification host.
inline constexpr std::string_view kHostVerificacionCFDI = "verificacfdi.facturaelectronica.sat.gob.mx";

class TCodigoDeBarras {
 public:
  TCodigoDeBarras();

  // Each method builds its payload into QRCode.code and paints the symbol into BMP,
  // replacing whatever BMP held.  False when no symbol could be made (BMP is then
  // blank white and QRCode.lastError() says why).
  bool QRCodeBMP(std::string_view RFCEmisor, std::string_view RFCReceptor, std::string_view Total,
                 std::string_view UUID);
  bool QRCodeBMP33(std::string_view UUID, std::string_view RFCEmisor, std::string_view RFCReceptor,
                   std::string_view Total, std::string_view Sello);
  bool QRCodeCP(std::string_view IdCCP, std::string_view FechaOrig, std::string_view FechaTimb);

  // The payloads alone.
  static std::string payloadQRCodeBMP(std::string_view RFCEmisor, std::string_view RFCReceptor,
                                      std::string_view Total, std::string_view UUID);
  static std::string payloadQRCodeBMP33(std::string_view UUID, std::string_view RFCEmisor,
                                        std::string_view RFCReceptor, std::string_view Total,
                                        std::string_view Sello);
  static std::string payloadQRCodeCP(std::string_view IdCCP, std::string_view FechaOrig,
                                     std::string_view FechaTimb);

  // An RFC as the 3.3/4.0 verification query carries it: "&" written "&amp;", the rest as is.
  static std::string RfcEnConsulta(std::string_view rfc);

  // The total of the 2.0-3.2 query: ten integer digits, ".", six decimals; a text that
  // is not a number counts as 0.
  static std::string formatTotal(std::string_view Total);

  // The modules of the symbol BMP shows, row by row (kBlack dark, kWhite light), and how
  // many there are on a side; empty and 0 when BMP holds no symbol, or not exactly the
  // symbol (a margin or an offset set on QRCode).  BMP is these modules scaled to its size.
  std::vector<Color> Modulos() const;
  int NumeroDeModulos() const;

  Raster BMP;
  TQRCode QRCode;

 private:
  bool paint(std::string payload);
};

}  // namespace tz
