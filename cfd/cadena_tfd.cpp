/*
 * Joins a 1.0 or 1.1 stamp's attributes with "|" between "||" markers and runs the result through
 * the whitespace normalisation that the CFD original string also uses.
 */
#include "cfd/cadena_tfd.h"

#include "util/texto.h"

namespace tz {

std::string NormalizaCadenaOriginal(std::string cadena) {
  static constexpr std::string_view pasos[][2] = {
      {"\t", " "}, {"\n", " "}, {"\r", " "}, {" |", "|"}, {"| ", "|"}, {"  ", " "},
  };
  // The steps run in table order, so tabs and line breaks are turned into spaces before the passes
  // that drop spaces beside a "|".
  for (const auto& p : pasos) cadena = ReemplazaTodo(p[1], p[0], cadena);
  return cadena;
}

std::string CadenaOriginalTFD10(const tfd10::TXMLTimbreFiscalDigital& timbre) {
  std::string c = "||";
  c += timbre.version();
  c += "|";
  c += timbre.UUID();
  c += "|";
  c += timbre.FechaTimbrado();
  c += "|";
  c += timbre.selloCFD();
  c += "|";
  c += timbre.noCertificadoSAT();
  c += "||";
  return NormalizaCadenaOriginal(std::move(c));
}

std::string CadenaOriginalTFD11(const tfd11::TXMLTimbreFiscalDigital& timbre) {
  std::string c = "||";
  c += timbre.Version();
  c += "|";
  c += timbre.UUID();
  c += "|";
  c += timbre.FechaTimbrado();
  c += "|";
  c += timbre.RfcProvCertif();
  c += "|";
  // An empty legend adds no field; adding "|" anyway would put "||" between RfcProvCertif and
  // SelloCFD.
  if (const std::string leyenda = timbre.Leyenda(); !leyenda.empty()) {
    c += leyenda;
    c += "|";
  }
  c += timbre.SelloCFD();
  c += "|";
  c += timbre.NoCertificadoSAT();
  c += "||";
  return NormalizaCadenaOriginal(std::move(c));
}

}  // namespace tz
