#pragma once
// What a batch converts and where each PDF goes: the documents found in the inputs given
// (files, folders searched for *.xml, a list on standard input), this machine's share of
// them, and the name of each one's PDF.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

// One document of a batch.
struct EntradaDeLote {
  std::filesystem::path archivo;  // as it is opened
  // The document as listed: for one found in a folder its path inside that folder, for one
  // given by name (or on standard input) the path as given; '/' between folders.  The
  // share and the order of names depend on it alone, so machines that see the same folder
  // mounted in different places still split it alike.
  std::string clave;
};

// The documents of the inputs, in their order: a file as given (whatever its extension),
// a folder's *.xml (any letter case) searched recursively in byte order of their paths,
// "-" the paths on `listaEstandar`, one per line (blank lines skipped, a trailing CR
// dropped).  A document reached twice is taken once.  Inputs that do not exist make the
// result empty, with one line each in `errores`; so do folders (or parts of them) that
// cannot be read.
struct Entradas {
  std::vector<EntradaDeLote> documentos;
  std::vector<std::string> errores;     // inputs that are not there: bad usage
  std::vector<std::string> ilegibles;   // folders that could not be read entirely
};
Entradas ReuneEntradas(const std::vector<std::string>& entradas, std::istream& listaEstandar);

// Whether the document keyed `clave` falls in share `parte` (1..partes) of `partes`: a
// stable hash of the key, the same on every machine and every run.
bool EnLaParte(std::string_view clave, int parte, int partes);

// What a PDF name may take from its document.
struct ValoresDelDocumento {
  std::string uuid;   // the stamp's UUID
  std::string rfc;    // the issuer's RFC
  std::string serie;
  std::string folio;
  std::string fecha;  // the date part of the issue date: 2024-03-01
};

// The values of a CFD/CFDI file; nullopt when it cannot be read or parsed (it will fail
// its conversion anyway).
std::optional<ValoresDelDocumento> ValoresDe(const std::filesystem::path& archivo);

// --name PATTERN: text with the tokens {archivo} (the XML's name without its extension),
// {uuid}, {rfc}, {serie}, {folio} and {fecha}; "/" makes subfolders.  ".pdf" is added
// unless the pattern ends with it.
class PatronDeNombre {
 public:
  // nullopt, with `error` saying why, for an unknown token, an unclosed brace, an absolute
  // name or a folder part that is empty, "." or "..".
  static std::optional<PatronDeNombre> Lee(std::string_view patron, std::string& error);

  // Whether it needs the document's values (anything but {archivo}).
  bool UsaElDocumento() const { return usaDocumento_; }

  // The PDF's path for a document, relative to the output folder.  Values are made safe
  // for a file name (separators, control characters and the like become "_"); a part that
  // comes out empty takes the XML's name.
  std::filesystem::path Aplica(const std::string& nombreDelXml, const ValoresDelDocumento& valores) const;

 private:
  struct Pieza {
    std::string texto;   // literal text, or the token's name
    bool token = false;
  };
  std::vector<Pieza> piezas_;
  bool usaDocumento_ = false;
};

// The PDF path of each document, in the documents' order: `naturales[i]` unless another
// document's natural path is the same (letter case aside: some file systems ignore it) or
// the path is one of `documentos` (the files the batch reads, and its log); then the first
// of them keeps it and the others take "-2", "-3"... before ".pdf", skipping every natural
// path of the batch.  The same documents always get the same paths, whatever the order of
// the conversions.
std::vector<std::filesystem::path> NombresSinChoques(const std::vector<std::filesystem::path>& naturales,
                                                     const std::vector<std::filesystem::path>& documentos);

}  // namespace tz
