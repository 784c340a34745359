/*
 * Replaces text without regard to ASCII case and uses that to turn an amount in words written in
 * pesos into one for another currency. Bytes outside A–Z and a–z are compared and copied
 * unchanged.
 */
#include "report/textos.h"

namespace tz::reporte {

namespace {
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Indexes b by the positions of a, so b must be at least as long as a; the only caller passes a
// slice of exactly buscado's length.
bool igualSinDistinguir(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}
}  // namespace

std::string ReemplazaSinDistinguir(std::string_view texto, std::string_view buscado,
                                   std::string_view reemplazo) {
  if (buscado.empty() || texto.size() < buscado.size()) return std::string(texto);
  std::string out;
  out.reserve(texto.size());
  std::size_t i = 0;
  while (i < texto.size()) {
    if (texto.size() - i >= buscado.size() && igualSinDistinguir(texto.substr(i, buscado.size()), buscado)) {
      out.append(reemplazo);
      i += buscado.size();
    } else {
      out.push_back(texto[i++]);
    }
  }
  return out;
}

std::string ImporteEnMoneda(std::string_view enPesos, std::string_view moneda) {
  const std::string_view nombre = moneda == "USD" ? "DOLARES" : moneda == "EUR" ? "EUROS" : "";
  return ReemplazaSinDistinguir(ReemplazaSinDistinguir(enPesos, "PESOS", nombre), "M.N.", moneda);
}

std::string MayusculasASCII(std::string_view texto) {
  std::string out(texto);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace tz::reporte
