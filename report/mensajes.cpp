#include "report/mensajes.h"

#include <iostream>

namespace tz {

MensajesEnConsola::MensajesEnConsola() : salida_(&std::cerr) {}

void MensajesEnConsola::Error(const std::string& texto) {
  std::string linea;
  linea.reserve(texto.size() + 1);
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') continue;
    linea.push_back(texto[i]);
  }
  *salida_ << linea << '\n' << std::flush;
}

}  // namespace tz
