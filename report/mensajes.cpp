/*
 * Turns message texts into console form. SinCRLF drops the CR of each CR LF pair, and LineaDeAviso
 * also flattens any remaining break, so a warning stays on one line after its mark.
 */
#include "report/mensajes.h"

#include <iostream>

namespace tz {
namespace {

// Messages are built with CR LF (the window's convention); a console line has none.
std::string SinCRLF(const std::string& texto) {
  std::string linea;
  linea.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    // Only a CR directly followed by LF is skipped; a lone CR is kept, so "a\r\nb" becomes "a\nb".
    if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') continue;
    linea.push_back(texto[i]);
  }
  return linea;
}

}  // namespace

std::string MensajePlantillaNoEncontrada(const std::string& plantilla) {
  return "No se encontro la plantilla\r\n" + plantilla;
}

std::string LineaDeAviso(const std::string& texto) {
  std::string linea = "tezmora: warning: " + SinCRLF(texto);
  // This runs after SinCRLF, so a CR LF pair becomes one space rather than two.
  for (char& c : linea)
    if (c == '\n' || c == '\r') c = ' ';
  return linea;
}

MensajesEnConsola::MensajesEnConsola() : salida_(&std::cerr) {}

void MensajesEnConsola::Error(const std::string& texto) { *salida_ << SinCRLF(texto) << '\n' << std::flush; }

void MensajesEnConsola::Aviso(const std::string& texto) { *salida_ << LineaDeAviso(texto) << '\n' << std::flush; }

}  // namespace tz
