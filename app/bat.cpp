/*
 * Builds the one-line command that repeats a window conversion and writes it as the batch file, in
 * Windows-1252 with a CR LF ending.
 */
#include "app/bat.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "app/ansi.h"

namespace tz {

std::string LineaTezmoraBat(std::string_view xml, std::string_view pdf, std::string_view reporte,
                            std::string_view logo, TDestino destino, std::string_view copias) {
  // The four paths are quoted; the destination word and the copies text are written bare.
  std::string s = "Tezmora.exe xml=\"";
  s.append(xml).append("\" pdf=\"").append(pdf).append("\" reporte=\"").append(reporte);
  s.append("\" logo=\"").append(logo).append("\" destino=").append(PalabraDeDestino(destino));
  s.append(" copias=").append(copias);
  return s;
}

bool EscribeTezmoraBat(const std::filesystem::path& archivo, std::string_view linea,
                       std::string& error) {
  const std::string bytes = Utf8ACp1252(linea) + "\r\n";
  std::ofstream out(archivo, std::ios::binary | std::ios::trunc);
  // Each step runs only while the stream is still good, and close() is checked too, so a failure
  // while flushing on close is also reported.
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (out) out.close();
  if (!out) {
    error = archivo.string() + ": cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

}  // namespace tz
