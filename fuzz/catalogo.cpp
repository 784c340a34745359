// The catalogue reader: any bytes as Catalogo.ini, then the lookups the report modules make.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/catalogo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const tz::Catalogo catalogo = tz::Catalogo::deTexto(bytes);
  for (const char* seccion : {"FormaPago", "MetodoPago", "UsoCFDI", "RegimenFiscal", "Banco"})
    for (const char* clave : {"01", "03", "G03", "601", " ", "", "\xC3\x91", "99"})
      tz::DescripcionCatalogo(catalogo, seccion, clave);
  // Keys and sections taken from the input itself, so that its own entries are found.
  const std::size_t corte = bytes.find('\n');
  const std::string_view primera = bytes.substr(0, corte);
  tz::DescripcionCatalogo(catalogo, primera, primera);
  tz::DescripcionCatalogo(catalogo, "FormaPago", primera);
  return 0;
}
