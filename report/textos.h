#pragma once
// Text operations of the report modules that the shared text helpers do not offer.
#include <string>
#include <string_view>

namespace tz::reporte {

// Every occurrence of `buscado`, found left to right without regard to ASCII letter case,
// replaced by `reemplazo` in one pass (a replacement is never searched again).  An empty
// `buscado` changes nothing.
std::string ReemplazaSinDistinguir(std::string_view texto, std::string_view buscado,
                                   std::string_view reemplazo);

// An amount in words (ImporteConLetra, which reads in pesos) for a foreign currency: "PESOS"
// becomes DOLARES for USD, EUROS for EUR and nothing for any other code, and "M.N." becomes
// the code, both without regard to case.
std::string ImporteEnMoneda(std::string_view enPesos, std::string_view moneda);

// ASCII letters in upper case; every other byte as it is.
std::string MayusculasASCII(std::string_view texto);

}  // namespace tz::reporte
