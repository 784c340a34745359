#pragma once
// Descriptions of the tax authority's catalogue codes, from Catalogo.ini in the program
// folder: one [section] per catalogue, lines "code=description".  The file is read the
// way the Windows private-profile reader reads it, so files written for the old program
// keep working: section and key names match without regard to case, the first matching
// section and the first matching key win, names and values are trimmed of blanks, a
// value wrapped in a pair of quotes loses them, lines starting with ";" are comments.
//
// One Catalogo belongs to the application context and serves every conversion, those of a
// batch's workers at the same time too: its lookups may run on several threads at once.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tz {

class Catalogo {
 public:
  static constexpr const char* kNombreArchivo = "Catalogo.ini";

  explicit Catalogo(std::filesystem::path archivo);

  // The catalogue of a program folder: carpeta / "Catalogo.ini".
  static Catalogo enCarpeta(const std::filesystem::path& carpetaPrograma);

  // A catalogue read from the bytes of such a file instead (no file behind it).
  static Catalogo deTexto(std::string_view bytes);

  // Larger files are not read (no descriptions, and problema() says why).
  static constexpr std::size_t kTamanoMaximo = 16u * 1024u * 1024u;

  const std::filesystem::path& archivo() const { return archivo_; }

  // The description of `clave` in section `seccion`, or an empty text when the file,
  // the section or the key is missing.  The parsed file is kept between calls and read
  // again as soon as its size or modification time changes.
  std::string Descripcion(std::string_view seccion, std::string_view clave) const;

  // Why the last read of the file found no usable text, or how it had to be decoded;
  // names the file.  Empty when the file was read as UTF-8 (or is simply absent).
  std::string problema() const;

 private:
  using Seccion = std::unordered_map<std::string, std::string>;

  // A catalogue of the bytes given, made in place: the mutex cannot be moved.
  struct EnMemoria {};
  Catalogo(EnMemoria, std::string_view bytes);

  void refrescar() const;
  void cargar(std::string_view bytes) const;

  std::filesystem::path archivo_;
  // Guards the cache below, which lookups refresh.
  mutable std::mutex mutex_;
  // Cache of the parsed file and what it was parsed from.
  mutable bool cargado_ = false;
  mutable std::uintmax_t tamano_ = 0;
  mutable std::filesystem::file_time_type modificado_{};
  mutable std::unordered_map<std::string, Seccion> secciones_;
  mutable std::string problema_;
  bool enMemoria_ = false;
};

// `valor` followed by " (" + description + ")" when the catalogue has a description for
// it in `seccion`, else `valor` alone.  A value that is empty once blanks and control
// characters are trimmed is returned unchanged without looking at the file; the lookup
// uses the value exactly as given (not trimmed).
std::string DescripcionCatalogo(const Catalogo& catalogo, std::string_view seccion,
                                std::string_view valor);

}  // namespace tz
