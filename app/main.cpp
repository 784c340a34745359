// For now the program detects and loads one document and tells what it found; printing
// through a template is not built yet, and the program says so (exit code 3).
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "cfd/cfd.h"
#include "cfd/cfd33.h"
#include "cfd/cfd40.h"
#include "cfd/detecta_version.h"
#include "cfd/texto.h"

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct Found {
  std::string version, serie, folio, emisor, receptor, total;
};

template <class Doc>
bool load(Doc& doc, const std::string& value) {
  return tz::EsTextoXML(value) ? doc.LoadFromString(value) : doc.LoadFromFile(value);
}

// Loads `value` (a path or XML text) into the class of its generation.
bool loadAndRead(int generation, const std::string& value, Found& f, std::string& error) {
  if (generation == tz::kCFDI40) {
    tz::TCFD40 doc;
    if (!load(doc, value)) return error = doc.LastError(), false;
    const auto d = doc.Datos();
    f = {d.Version(), d.Serie(), d.Folio(), d.Emisor().Rfc(), d.Receptor().Rfc(), d.Total()};
  } else if (generation == tz::kCFDI33) {
    tz::TCFD33 doc;
    if (!load(doc, value)) return error = doc.LastError(), false;
    const auto d = doc.Datos();
    f = {d.Version(), d.Serie(), d.Folio(), d.Emisor().Rfc(), d.Receptor().Rfc(), d.Total()};
  } else {
    tz::TCFD doc(tz::TCFD::TVersion::cfdV20);
    if (!load(doc, value)) return error = doc.LastError(), false;
    const auto d = doc.Datos();
    f = {d.version(), d.serie(), d.folio(), d.Emisor().rfc(), d.Receptor().rfc(), d.total()};
  }
  return true;
}

const char* generationName(int g) {
  switch (g) {
    case tz::kCFD20: return "CFD 2.0";
    case tz::kCFD22: return "CFD 2.2";
    case tz::kCFDI30: return "CFDI 3.0";
    case tz::kCFDI32: return "CFDI 3.2";
    case tz::kCFDI33: return "CFDI 3.3";
    case tz::kCFDI40: return "CFDI 4.0";
    default: return nullptr;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string xml;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("Tezmora %s\n", TEZMORA_VERSION);
      return 0;
    }
    const std::string arg = argv[i];
    const auto eq = arg.find('=');
    if (eq != std::string::npos && lower(arg.substr(0, eq)) == "xml") xml = arg.substr(eq + 1);
  }
  if (xml.empty()) {
    std::fprintf(stderr, "usage: tezmora xml=FILE [pdf=FILE reporte=FILE logo=FILE destino=... copias=N]\n");
    return 2;
  }
  const std::string shown = tz::EsTextoXML(xml) ? std::string("XML text") : xml;

  const int generation = tz::DetectaVersion(xml);
  const char* name = generationName(generation);
  if (!name) {
    std::string why;
    if (!tz::EsTextoXML(xml)) tz::LeeArchivoTexto(xml, &why);
    if (why.empty())
      why = shown + (generation == 0 ? ": no Comprobante with a version=\"...\" attribute found"
                                     : ": unknown Comprobante version code " + std::to_string(generation));
    std::fprintf(stderr, "tezmora: %s\n", why.c_str());
    return 1;
  }
  Found f;
  std::string error;
  if (!loadAndRead(generation, xml, f, error)) {
    std::fprintf(stderr, "tezmora: %s\n", error.c_str());
    return 1;
  }
  std::printf("Document: %s\n", shown.c_str());
  std::printf("Generation: %s\n", name);
  std::printf("Version: %s\n", f.version.c_str());
  std::printf("Serie: %s\n", f.serie.c_str());
  std::printf("Folio: %s\n", f.folio.c_str());
  std::printf("Emisor Rfc: %s\n", f.emisor.c_str());
  std::printf("Receptor Rfc: %s\n", f.receptor.c_str());
  std::printf("Total: %s\n", f.total.c_str());
  std::fprintf(stderr, "tezmora: the document loads, but printing it (PDF, preview, printer) is not built yet\n");
  return 3;
}
