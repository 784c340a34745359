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

// ASCII letters in upper case; every other byte as it is.
std::string MayusculasASCII(std::string_view texto);

}  // namespace tz::reporte
