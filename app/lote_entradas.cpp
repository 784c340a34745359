/*
 * Collects the documents a batch converts, splits them among machines and names their PDFs.
 * ReuneEntradas expands files, folders (through DelaCarpeta) and a standard-input list into
 * entries keyed by clave, then drops repeats by resolved path. EnLaParte picks each machine's
 * share by a hash of that key. PatronDeNombre::Lee parses a --name pattern once, Aplica turns it
 * and the values from ValoresDe into a relative path, and NombresSinChoques settles clashes among
 * all those paths together, so it needs every document's natural path before any is final.
 */
#include "app/lote_entradas.h"

#include <algorithm>
#include <istream>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "binding/xml_node.h"
#include "cfd/texto.h"

namespace tz {
namespace {

namespace fs = std::filesystem;

// Only ASCII letters are lowered; other bytes pass unchanged, so extension tests and clash keys
// ignore case only for A to Z.
char Minuscula(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string EnMinusculas(std::string s) {
  for (char& c : s) c = Minuscula(c);
  return s;
}

// Matches ".xml", ".XML" or ".Xml" alike; a name with no extension never matches.
bool EsXml(const fs::path& p) { return EnMinusculas(p.extension().string()) == ".xml"; }

// The same file however it was reached ("a.xml", "./a.xml", a folder's "a.xml").
std::string Identidad(const fs::path& p) {
  // weakly_canonical resolves links, "." and ".." as far as the path exists; if it fails the
  // absolute path is used, so a key is still produced, only without links resolved.
  std::error_code ec;
  const fs::path c = fs::weakly_canonical(p, ec);
  return (ec ? fs::absolute(p, ec) : c).lexically_normal().string();
}

// A folder's *.xml, recursively, in byte order of their paths inside it.  Links to folders
// are not followed (they could lead back up); links to files are taken as the files.
void DelaCarpeta(const fs::path& carpeta, std::vector<EntradaDeLote>& salida, std::vector<std::string>& ilegibles) {
  std::vector<EntradaDeLote> encontrados;
  std::error_code ec;
  // With directory_options::none links to folders are not descended into; a folder that cannot be
  // opened adds one line to ilegibles and no documents.
  fs::recursive_directory_iterator it(carpeta, fs::directory_options::none, ec);
  if (ec) {
    ilegibles.push_back(carpeta.string() + ": the folder cannot be read: " + ec.message());
    return;
  }
  // increment(ec) reports a failure instead of throwing; the failure is recorded and the walk goes
  // on with the next entry.
  for (const fs::recursive_directory_iterator fin; it != fin; it.increment(ec)) {
    if (ec) {
      ilegibles.push_back(it->path().string() + ": cannot be read: " + ec.message());
      ec.clear();
      continue;
    }
    std::error_code e2;
    // is_regular_file follows a link, so a link to a file counts; an entry whose status cannot be
    // read is skipped without a message.
    if (!it->is_regular_file(e2) || !EsXml(it->path())) continue;
    // The key is relative to the folder, so the same tree mounted at two places gives the same
    // keys, such as "sub/a.xml".
    encontrados.push_back({it->path(), it->path().lexically_relative(carpeta).generic_string()});
  }
  // When the last increment fails and leaves the iterator at its end, the loop stops with ec still
  // set; that failure is reported here.
  if (ec) ilegibles.push_back(carpeta.string() + ": cannot be read entirely: " + ec.message());
  // Sorting by key makes the order independent of the order the directory listing happens to
  // return.
  std::sort(encontrados.begin(), encontrados.end(),
            [](const EntradaDeLote& a, const EntradaDeLote& b) { return a.clave < b.clave; });
  salida.insert(salida.end(), encontrados.begin(), encontrados.end());
}

// The characters a file name cannot hold on one system or another, and those that would
// make it a path, become "_"; so does a byte that is not UTF-8.
std::string SeguroParaNombre(std::string_view v) {
  std::string r;
  for (std::size_t i = 0; i < v.size();) {
    const auto b = static_cast<unsigned char>(v[i]);
    // Length of the UTF-8 sequence from its lead byte; 0 for a continuation byte or a byte that
    // cannot lead a sequence (0x80 to 0xC1, 0xF5 and up).
    std::size_t largo = b < 0x80 ? 1 : (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
    // A sequence cut short by the end of the text, or followed by a byte that is not 10xxxxxx,
    // turns only its lead byte into "_"; the next byte is examined afresh.
    bool bien = largo > 0 && i + largo <= v.size();
    for (std::size_t k = 1; bien && k < largo; ++k) bien = (static_cast<unsigned char>(v[i + k]) & 0xC0) == 0x80;
    if (!bien) {
      r += '_';
      ++i;
      continue;
    }
    // Example: "A/B:C" becomes "A_B_C"; control bytes and DEL go too, while valid multi-byte
    // characters are copied whole.
    if (largo == 1 && (b < 0x20 || b == 0x7F || std::string_view("/\\:*?\"<>|").find(static_cast<char>(b)) != std::string_view::npos))
      r += '_';
    else
      r.append(v.substr(i, largo));
    i += largo;
  }
  // Blanks at the ends are lost by many tools, and a leading dot hides the file.
  while (!r.empty() && r.back() == ' ') r.pop_back();
  // Example: "  .hidden " loses its blanks and becomes "_hidden"; an all-blank text becomes empty.
  std::size_t inicio = r.find_first_not_of(' ');
  r = inicio == std::string::npos ? std::string() : r.substr(inicio);
  if (!r.empty() && r.front() == '.') r.front() = '_';
  return r;
}

// At most `bytes` bytes, never splitting a character.
std::string CortaUtf8(std::string s, std::size_t bytes) {
  if (s.size() <= bytes) return s;
  // Steps back while the byte at the cut is a continuation byte: a two-byte character at bytes 199
  // and 200 with a limit of 200 is dropped whole, leaving 199 bytes.
  std::size_t n = bytes;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
  return s;
}

// Room for "-NNN.pdf" within the 255 bytes most file systems allow for a name.
constexpr std::size_t kLargoMaximoDeParte = 200;

bool TerminaEnPdf(std::string_view s) {
  // Case-blind test of the last four bytes, so "x.pdf" and "x.PDF" both count.
  return s.size() >= 4 && EnMinusculas(std::string(s.substr(s.size() - 4))) == ".pdf";
}

}  // namespace

Entradas ReuneEntradas(const std::vector<std::string>& entradas, std::istream& listaEstandar) {
  Entradas r;
  std::vector<EntradaDeLote> todos;
  // status follows links, so a link to a folder given by name is searched, unlike links met inside
  // folders. A file given by name is taken whatever its extension, keyed by the path as given.
  const auto una = [&](const std::string& dada) {
    const fs::path p(dada);
    std::error_code ec;
    const fs::file_status st = fs::status(p, ec);
    if (ec || !fs::exists(st)) {
      r.errores.push_back(dada + ": no such file or folder");
    } else if (fs::is_directory(st)) {
      DelaCarpeta(p, todos, r.ilegibles);
    } else if (!fs::is_regular_file(st)) {
      r.errores.push_back(dada + ": not a file or folder");
    } else {
      todos.push_back({p, p.generic_string()});
    }
  };
  bool listaLeida = false;
  for (const std::string& e : entradas) {
    if (e != "-") {
      una(e);
      continue;
    }
    // A second "-" is skipped because the first one read the stream to its end.
    if (listaLeida) continue;  // standard input holds one list
    listaLeida = true;
    for (std::string linea; std::getline(listaEstandar, linea);) {
      // Lines written with CRLF ends still name their files; lines of only blanks or tabs are
      // skipped, other lines keep their blanks.
      if (!linea.empty() && linea.back() == '\r') linea.pop_back();
      if (linea.find_first_not_of(" \t") == std::string::npos) continue;
      una(linea);
    }
  }
  std::unordered_set<std::string> vistos;
  // Repeats are dropped only after every input is gathered, keeping the first occurrence and its
  // key.
  for (EntradaDeLote& d : todos)
    if (vistos.insert(Identidad(d.archivo)).second) r.documentos.push_back(std::move(d));
  return r;
}

bool EnLaParte(std::string_view clave, int parte, int partes) {
  // With partes 1 or less every document is in.
  if (partes <= 1) return true;
  // FNV-1a, 64 bits: fixed by its definition, so every machine and version agrees.
  std::uint64_t h = 14695981039346656037ull;
  for (char c : clave) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  // The remainder runs 0 to partes-1 against the 1-based parte: with partes 3, a key whose hash
  // leaves remainder 2 belongs to share 3 only.
  return static_cast<int>(h % static_cast<std::uint64_t>(partes)) == parte - 1;
}

std::optional<ValoresDelDocumento> ValoresDe(const fs::path& archivo) {
  std::string por_que;
  const std::string texto = LeeArchivoTexto(archivo.string(), &por_que);
  if (!por_que.empty()) return std::nullopt;
  xml::TXMLDocument doc;
  if (!doc.LoadXML(texto, &por_que)) return std::nullopt;
  const xml::TXMLNode raiz = doc.DocumentElement();
  if (!raiz || raiz.LocalName() != "Comprobante") return std::nullopt;
  // 3.3 and 4.0 write the names capitalised, the older generations in lower case.
  const auto atributo = [](const xml::TXMLNode& n, std::string_view nuevo, std::string_view viejo) {
    if (auto v = n.Attribute(nuevo)) return *v;
    return n.Attribute(viejo).value_or(std::string());
  };
  ValoresDelDocumento v;
  v.serie = atributo(raiz, "Serie", "serie");
  v.folio = atributo(raiz, "Folio", "folio");
  const std::string fecha = atributo(raiz, "Fecha", "fecha");
  // Example: "2024-03-01T12:30:00" gives "2024-03-01"; a value without 'T' is kept whole, a
  // missing one gives "".
  v.fecha = fecha.substr(0, fecha.find('T'));
  // Only the root's direct children are searched: the first Emisor gives the RFC, and inside any
  // Complemento the first TimbreFiscalDigital gives the UUID, read only under its capitalised
  // name.
  for (pugi::xml_node hijo = raiz.dom().first_child(); hijo; hijo = hijo.next_sibling()) {
    const xml::TXMLNode n(hijo, &doc);
    if (!n.IsElement()) continue;
    if (n.LocalName() == "Emisor" && v.rfc.empty()) v.rfc = atributo(n, "Rfc", "rfc");
    if (n.LocalName() != "Complemento") continue;
    for (pugi::xml_node c = hijo.first_child(); c; c = c.next_sibling()) {
      const xml::TXMLNode m(c, &doc);
      if (m.IsElement() && m.LocalName() == "TimbreFiscalDigital" && v.uuid.empty())
        v.uuid = m.Attribute("UUID").value_or(std::string());
    }
  }
  return v;
}

std::optional<PatronDeNombre> PatronDeNombre::Lee(std::string_view patron, std::string& error) {
  static const std::set<std::string, std::less<>> kTokens = {"archivo", "uuid", "rfc", "serie", "folio", "fecha"};
  PatronDeNombre p;
  std::string texto(patron);
  // ".pdf" in any case is stripped here and added back by Aplica, so "{uuid}.PDF" and "{uuid}"
  // name the same file.
  if (TerminaEnPdf(texto)) texto.resize(texto.size() - 4);
  if (texto.empty()) {
    error = "--name: the pattern is empty";
    return std::nullopt;
  }
  if (texto.front() == '/') {
    error = "--name \"" + std::string(patron) + "\": a name inside the output folder is needed, not an absolute one";
    return std::nullopt;
  }
  for (std::size_t i = 0; i < texto.size();) {
    if (texto[i] == '}') {
      error = "--name \"" + std::string(patron) + "\": \"}\" without \"{\"";
      return std::nullopt;
    }
    if (texto[i] != '{') {
      const std::size_t fin = texto.find_first_of("{}", i);
      p.piezas_.push_back({texto.substr(i, fin == std::string::npos ? std::string::npos : fin - i), false});
      i = fin == std::string::npos ? texto.size() : fin;
      continue;
    }
    const std::size_t cierre = texto.find('}', i);
    if (cierre == std::string::npos) {
      error = "--name \"" + std::string(patron) + "\": \"{\" is not closed";
      return std::nullopt;
    }
    const std::string nombre = texto.substr(i + 1, cierre - i - 1);
    if (!kTokens.count(nombre)) {
      error = "--name \"" + std::string(patron) + "\": unknown {" + nombre +
              "}; the names are {archivo}, {uuid}, {rfc}, {serie}, {folio} and {fecha}";
      return std::nullopt;
    }
    // Any token but {archivo} sets it, so a pattern of "{archivo}" alone leaves UsaElDocumento
    // false.
    p.usaDocumento_ = p.usaDocumento_ || nombre != "archivo";
    p.piezas_.push_back({nombre, true});
    i = cierre + 1;
  }
  // The folders the pattern writes itself must stay inside the output folder.
  std::string literal;
  // Each token stands in as "x", a non-empty name, since its value is unknown yet. Example:
  // "{rfc}//{folio}" fails on its empty middle part, "{rfc}/x/" on its empty last part,
  // "../{uuid}" on "..".
  for (const Pieza& pz : p.piezas_) literal += pz.token ? "x" : pz.texto;
  for (std::size_t inicio = 0;;) {
    const std::size_t barra = literal.find('/', inicio);
    const std::string parte = literal.substr(inicio, barra == std::string::npos ? std::string::npos : barra - inicio);
    if (parte.empty() || parte == "." || parte == "..") {
      error = "--name \"" + std::string(patron) + "\": folder names cannot be empty, \".\" or \"..\"";
      return std::nullopt;
    }
    if (barra == std::string::npos) break;
    inicio = barra + 1;
  }
  return p;
}

fs::path PatronDeNombre::Aplica(const std::string& nombreDelXml, const ValoresDelDocumento& valores) const {
  // The map points into valores, so it lives only for this call; at() cannot miss because Lee
  // keeps only known names, and {archivo} is handled apart.
  const std::unordered_map<std::string, const std::string*> tokens = {
      {"uuid", &valores.uuid}, {"rfc", &valores.rfc}, {"serie", &valores.serie}, {"folio", &valores.folio},
      {"fecha", &valores.fecha}};
  std::string todo;
  // Values are made safe before joining, so a '/' inside a value becomes '_' and only the
  // pattern's own slashes make folders.
  for (const Pieza& p : piezas_) {
    if (!p.token) todo += p.texto;
    else if (p.texto == "archivo") todo += SeguroParaNombre(nombreDelXml);
    else todo += SeguroParaNombre(*tokens.at(p.texto));
  }
  fs::path r;
  for (std::size_t inicio = 0;;) {
    const std::size_t barra = todo.find('/', inicio);
    std::string parte = todo.substr(inicio, barra == std::string::npos ? std::string::npos : barra - inicio);
    const bool ultima = barra == std::string::npos;
    // Example: "{rfc}/{serie}-{folio}" with no RFC, serie "A", folio "12" and XML "f1" joins to
    // "/A-12"; the empty first part takes "f1", giving "f1/A-12.pdf".
    parte = SeguroParaNombre(parte);
    if (parte.empty()) parte = SeguroParaNombre(nombreDelXml);
    if (parte.empty()) parte.push_back('_');
    // The cut comes before ".pdf" is appended, leaving room in a 255-byte name for a later suffix
    // such as "-12".
    parte = CortaUtf8(parte, kLargoMaximoDeParte);
    if (ultima) parte.append(".pdf");
    r /= parte;
    if (ultima) break;
    inicio = barra + 1;
  }
  return r;
}

std::vector<fs::path> NombresSinChoques(const std::vector<fs::path>& naturales, const std::vector<fs::path>& documentos) {
  // Keys are absolute, normalised and ASCII-lowered, so "out/A.pdf", "./out/a.pdf" and "out/a.pdf"
  // clash.
  const auto clave = [](const fs::path& p) {
    std::error_code ec;
    const fs::path a = fs::absolute(p, ec);
    return EnMinusculas((ec ? p : a).lexically_normal().string());
  };
  // Every natural path, and every document, is spoken for before any suffix is chosen: a
  // document whose own name is free keeps it whatever the others are called.
  std::unordered_set<std::string> natural;
  for (const fs::path& n : naturales) natural.insert(clave(n));
  std::unordered_set<std::string> documento;
  for (const fs::path& d : documentos) documento.insert(clave(d));
  std::unordered_set<std::string> tomados;
  std::vector<fs::path> r;
  r.reserve(naturales.size());
  for (const fs::path& n : naturales) {
    const std::string k = clave(n);
    // A natural path that is also a document never keeps its name; of equal paths only the first
    // in order does.
    if (!documento.count(k) && tomados.insert(k).second) {
      r.push_back(n);
      continue;
    }
    const std::string base = (n.parent_path() / n.stem()).string();
    const std::string ext = n.extension().string();
    for (int i = 2;; ++i) {
      fs::path otro = base + "-" + std::to_string(i) + ext;
      const std::string ko = clave(otro);
      // Example: naturals "a.pdf", "A.pdf", "a-2.pdf": the first keeps its name, the second skips
      // "A-2.pdf" as the third's natural path and takes "A-3.pdf", and the third keeps "a-2.pdf".
      if (natural.count(ko) || documento.count(ko) || !tomados.insert(ko).second) continue;
      r.push_back(std::move(otro));
      break;
    }
  }
  return r;
}

}  // namespace tz
