/*
 * Implements Catalogo as a cache of the ini file, parsed into maps from folded section names to
 * folded keys and their values. Descripcion takes the mutex and calls refrescar, which re-reads
 * the file only when its size or modification time has changed. It then looks the key up with the
 * same folding that cargar used. cargar records in problema_ how the bytes had to be decoded, and
 * problema() returns that under the same lock. A catalogue built from bytes never refreshes.
 */
#include "util/catalogo.h"

#include <system_error>

#include "util/archivo.h"
#include "util/utf.h"

namespace tz {
namespace {

// Only space and tab count as blanks. Line breaks are already removed when cargar splits the
// lines.
bool isIniBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimIni(std::string_view s) {
  while (!s.empty() && isIniBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isIniBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Names compare without regard to case, as Windows compares them; besides ASCII this
// covers the accented capitals of Latin-1 (Á, É, Ñ, ...).
std::string fold(std::string_view s) {
  // Pure ASCII takes the fast path and skips the UTF-16 round trip.
  bool plainAscii = true;
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) plainAscii = false;
  if (plainAscii) {
    std::string out(s);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return out;
  }
  std::u16string u = toUtf16(s);
  for (char16_t& c : u)
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c = static_cast<char16_t>(c + 0x20);
  return toUtf8(u);
}

}  // namespace

// Only stores the path; nothing is read until the first Descripcion.
Catalogo::Catalogo(std::filesystem::path archivo) : archivo_(std::move(archivo)) {}

Catalogo Catalogo::enCarpeta(const std::filesystem::path& carpetaPrograma) {
  return Catalogo(carpetaPrograma / kNombreArchivo);
}

// cargado_ and enMemoria_ make refrescar return at once, so the parsed bytes last for the object's
// life.
Catalogo::Catalogo(EnMemoria, std::string_view bytes) : cargado_(true), enMemoria_(true) { cargar(bytes); }

// Returning the prvalue builds the object in the caller's storage under guaranteed elision. That
// is required because the mutex can be neither copied nor moved.
Catalogo Catalogo::deTexto(std::string_view bytes) { return Catalogo(EnMemoria{}, bytes); }

// Runs with mutex_ held, since it rewrites the shared cache.
void Catalogo::refrescar() const {
  if (enMemoria_) return;
  std::error_code ec;
  const auto size = std::filesystem::file_size(archivo_, ec);
  const auto time = ec ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(archivo_, ec);
  if (ec) {
    // Missing (or not a file): no descriptions, and nothing to complain about.
    secciones_.clear();
    problema_.clear();
    cargado_ = false;
    return;
  }
  // Same size and time keeps the cache. An edit that keeps both unchanged goes unseen.
  if (cargado_ && size == tamano_ && time == modificado_) return;

  // Size and time are stored before reading, so a failed read stays empty and is not retried until
  // they change.
  secciones_.clear();
  problema_.clear();
  cargado_ = true;
  tamano_ = size;
  modificado_ = time;
  std::string bytes, motivo;
  if (!LeeArchivoRegular(archivo_.string(), kTamanoMaximo, bytes, motivo)) {
    problema_ = archivo_.string() + ": no se pudo leer el archivo (" + motivo + ")";
    return;
  }
  cargar(bytes);
}

void Catalogo::cargar(std::string_view bytes) const {
  // decodeText always returns UTF-8 text. Only Windows-1252, damaged UTF-8 and UTF-16 without a
  // mark set problema_.
  const DecodedText leido = decodeText(bytes);
  const std::string& text = leido.text;
  if (leido.encoding == TextEncoding::Windows1252) {
    // Files written for the Windows program are usually in the ANSI code page.
    problema_ = archivo_.string() + ": no es texto UTF-8; se leyo como Windows-1252";
  } else if (leido.encoding == TextEncoding::Utf8WithErrors) {
    problema_ = archivo_.string() + ": " + std::to_string(leido.invalidBytes) +
                " bytes no son UTF-8 valido; se leyeron como U+FFFD";
  } else if (leido.encoding == TextEncoding::Utf16LENoBom || leido.encoding == TextEncoding::Utf16BENoBom) {
    problema_ = archivo_.string() + ": es UTF-16 sin marca de orden de bytes; se leyo como tal";
  }

  // actual is null before the first section and after a repeated one, so keys under those are
  // dropped.
  Seccion* actual = nullptr;
  std::string_view rest = text;
  while (!rest.empty()) {
    // A CRLF ends one line at the CR and leaves an empty line at the LF, which the empty check
    // skips.
    const auto eol = rest.find_first_of("\r\n");
    std::string_view raw = rest.substr(0, eol);
    rest = eol == std::string_view::npos ? std::string_view{} : rest.substr(eol + 1);
    const std::string_view line = trimIni(raw);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const auto close = line.find(']');
      // The name runs from '[' to the first ']', or to the end of the line when there is none. For
      // example, "[ Uso CFDI ]x" gives "uso cfdi".
      const std::string nombre = fold(trimIni(line.substr(1, close == std::string_view::npos ? close : close - 1)));
      // A section seen again is ignored: the first one wins.
      const auto [it, nueva] = secciones_.try_emplace(nombre);
      actual = nueva ? &it->second : nullptr;
      continue;
    }
    if (!actual) continue;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // The value starts after the first '=', so it may itself contain '='. One matching pair of
    // quotes is stripped, so 'G03' gives G03; a lone quote stays.
    std::string_view valor = trimIni(line.substr(eq + 1));
    if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') && valor.back() == valor.front())
      valor = valor.substr(1, valor.size() - 2);
    // try_emplace keeps the first value of a repeated key. The key is folded, the value is kept as
    // written.
    actual->try_emplace(fold(trimIni(line.substr(0, eq))), valor);
  }
}

std::string Catalogo::problema() const {
  // Locked because a lookup on another thread may be rewriting problema_.
  std::lock_guard lock(mutex_);
  return problema_;
}

std::string Catalogo::Descripcion(std::string_view seccion, std::string_view clave) const {
  std::lock_guard lock(mutex_);
  refrescar();
  const auto s = secciones_.find(fold(trimIni(seccion)));
  if (s == secciones_.end()) return {};
  // The key is folded but not trimmed, so " G03" does not find the key stored as "g03".
  const auto k = s->second.find(fold(clave));
  return k == s->second.end() ? std::string{} : k->second;
}

std::string DescripcionCatalogo(const Catalogo& catalogo, std::string_view seccion,
                                std::string_view valor) {
  // This trim treats every byte up to and including space as blank. It only decides whether a
  // lookup happens at all.
  std::string_view t = valor;
  while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
  if (t.empty()) return std::string(valor);
  const std::string descripcion = catalogo.Descripcion(seccion, valor);
  if (descripcion.empty()) return std::string(valor);
  // For example, "01" with description "Uno" gives "01 (Uno)".
  return std::string(valor) + " (" + descripcion + ")";
}

}  // namespace tz
