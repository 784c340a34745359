#pragma once
// The stamp's original string: the stamp's attributes joined with "|" between "||" markers,
// whitespace normalised.  The document classes offer it as CadenaOriginalTFD().
#include <string>

#include "binding/tfd10.h"
#include "binding/tfd11.h"

namespace tz {

// ||version|UUID|FechaTimbrado|selloCFD|noCertificadoSAT||  (stamp 1.0)
std::string CadenaOriginalTFD10(const tfd10::TXMLTimbreFiscalDigital& timbre);

// ||Version|UUID|FechaTimbrado|RfcProvCertif|[Leyenda|]SelloCFD|NoCertificadoSAT||  (stamp 1.1;
// the legend only when not empty)
std::string CadenaOriginalTFD11(const tfd11::TXMLTimbreFiscalDigital& timbre);

// Tabs, line feeds and carriage returns become spaces, every space next to a "|" goes and runs
// of spaces become one.  The stamp's string and the CFD original string (cadena_cfd.h) alike.  The passes work on the joined text, so a space next to a "|" inside a
// value goes too (where normalising each field apart would keep it).
std::string NormalizaCadenaOriginal(std::string cadena);

}  // namespace tz
