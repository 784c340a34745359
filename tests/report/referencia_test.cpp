// The reference of names in docs/templates.md — every parameter, page, image and row source
// the program provides, per generation, with an example value — is written from a real run
// of the report modules over the test documents, so that it cannot go stale: this test
// fails when the document and a fresh run differ.
//
// To rewrite it after a change:
//   TEZMORA_WRITE_REFERENCE=1 build/asan/tests/report/report_tests --gtest_filter='Referencia.*'
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "addenda/generica.h"
#include "apoyo.h"
#include "cfd/cfd.h"
#include "cfd/cfd33.h"
#include "cfd/cfd40.h"
#include "grabador.h"
#include "qr/codigo_de_barras.h"
#include "report/contrato.h"
#include "report/pdfunit.h"
#include "report/pdfunit33.h"
#include "report/pdfunit40.h"
#include "util/catalogo.h"

namespace tz::test {
namespace {

namespace fs = std::filesystem;

// Everything from the start of kInicio to the end of kFin is the generated part: it is compared
// exactly and, when rewriting, replaced whole. Text outside the markers is left as is.
constexpr const char* kInicio = "<!-- BEGIN reference written by a run of the report modules -->";
constexpr const char* kFin = "<!-- END reference -->";

// The path is inside the source tree, so a rewrite changes the checked-in file itself.
const std::string kDocumento = std::string(TEZMORA_SOURCE_DIR) + "/docs/templates.md";

// What the runs gave: the first non-empty value of each parameter, and of each column of
// each row source.
struct Ejemplos {
  // try_emplace keeps the first non-empty value. With the documents run in sorted order, the
  // chosen examples stay the same from run to run.
  std::map<std::string, std::string> parametros;
  std::map<std::string, std::map<std::string, std::string>> columnas;  // connection -> column -> value

  void Toma(const MotorGrabador& motor) {
    for (const auto& [nombre, valor] : motor.parametros)
      if (!valor.empty()) parametros.try_emplace(nombre, valor);
    for (const auto& [conexion, tabla] : motor.tablas)
      for (const auto& fila : tabla.filas)
        for (std::size_t i = 0; i < fila.size() && i < tabla.columnas.size(); ++i)
          if (!fila[i].empty()) columnas[conexion].try_emplace(tabla.columnas[i].name, fila[i]);
  }
};

// Each .xml in the folder gets a fresh recording engine and module, while the catalogue, QR,
// addenda and messages objects are shared. Documents that fail to load or whose export throws add
// no examples.
template <class Unidad, class Documento, class Destino>
Ejemplos Corre(const std::string& carpeta) {
  Ejemplos e;
  Catalogo catalogo{std::string(TEZMORA_SOURCE_DIR) + "/templates/Catalogo.ini"};
  TCodigoDeBarras qr;
  TAddendaGenerica addenda;
  MensajesGrabados mensajes;
  std::vector<fs::path> archivos;
  for (const auto& f : fs::directory_iterator(Dato(carpeta)))
    if (f.path().extension() == ".xml") archivos.push_back(f.path());
  // Directory iteration order is unspecified, so the paths are sorted to keep the examples stable.
  std::sort(archivos.begin(), archivos.end());
  for (const fs::path& p : archivos) {
    Documento doc;
    if (!doc.LoadFromFile(p.string())) continue;
    MotorGrabador motor;
    Unidad unidad{motor, catalogo, qr, addenda, mensajes};
    try {
      unidad.ExportaPDF(doc, "/tmp/x.pdf", std::string(TEZMORA_SOURCE_DIR) + "/templates/factura.xml", "", "",
                        static_cast<Destino>(2));
    } catch (const std::exception&) {
      continue;
    }
    e.Toma(motor);
  }
  return e;
}

// A value as an example in a table cell: one line, no table syntax, not too long.
std::string Muestra(std::string v) {
  // RTF text is replaced by a placeholder rather than shown as raw markup.
  if (v.rfind("{\\rtf", 0) == 0) return "*(RTF text)*";
  std::string r;
  for (char c : v) {
    if (c == '\r') continue;
    if (c == '\n') {
      // Dropping '\r' above makes each "\r\n" a single marker.
      r += " ⏎ ";
    } else if (c == '\t') {
      r += ' ';
    } else if (c == '|') {
      // A bare '|' would split the markdown cell. A backtick would end the code span the value is
      // wrapped in, so it becomes a quote.
      r += "\\|";
    } else if (c == '`') {
      r += '\'';
    } else {
      r += c;
    }
  }
  // Cut at a character boundary.
  constexpr std::size_t kLargo = 60;
  // The limit is in bytes. If byte 60 is a UTF-8 continuation byte (10xxxxxx), the cut moves back
  // to the character's lead byte, and substr drops that whole character.
  if (r.size() > kLargo) {
    std::size_t corte = kLargo;
    while (corte > 0 && (static_cast<unsigned char>(r[corte]) & 0xC0) == 0x80) --corte;
    r = r.substr(0, corte) + "…";
  }
  return "`" + r + "`";
}

// The example of a contract entry: the parameter itself or, for a family ("Impuesto<n>"),
// its first member.
std::string EjemploDe(const Ejemplos& e, std::string_view entrada) {
  std::string nombre(entrada);
  // "Impuesto<n>" looks up "Impuesto0", and a "<k>" family looks up its member 1.
  if (nombre.ends_with("<n>")) nombre = nombre.substr(0, nombre.size() - 3) + "0";
  if (nombre.ends_with("<k>")) nombre = nombre.substr(0, nombre.size() - 3) + "1";
  const auto i = e.parametros.find(nombre);
  // Empty when no run set the parameter; the table then shows an empty example.
  return i == e.parametros.end() ? "" : Muestra(i->second);
}

std::string Seccion(const ContratoDePlantilla& c, const Ejemplos& e) {
  std::string s = "### " + std::string(NombreDeGeneracion(c.generacion)) + "\n\n";
  s += "Pages:";
  for (std::string_view p : c.paginas) s += " `" + std::string(p) + "`";
  s += ".  \nImages:";
  for (const ImagenDelContrato& i : c.imagenes) s += " `" + std::string(i.nombre) + "` on `" + std::string(i.pagina) + "`";
  // The two blanks before "\n" make a markdown line break inside the paragraph.
  s += ".  \nThe program connects the data view `" + std::string(c.vistaDeConceptos) + "` to `" +
       std::string(c.conexionDeConceptos) + "`.\n\n";
  s += "| Group | Parameter | Example |\n|---|---|---|\n";
  for (const GrupoDeParametros& g : c.grupos)
    for (std::string_view p : g.parametros)
      s += "| " + std::string(g.nombre) + " | `" + std::string(p) + "` | " + EjemploDe(e, p) + " |\n";
  s += "\n| Row source | Column | Example |\n|---|---|---|\n";
  for (const FuenteDeFilas& f : c.fuentes) {
    const auto ejemplos = e.columnas.find(std::string(f.conexion));
    for (std::string_view col : f.columnas) {
      std::string ejemplo;
      // A source or column that no run filled leaves the example cell empty.
      if (ejemplos != e.columnas.end())
        if (const auto v = ejemplos->second.find(std::string(col)); v != ejemplos->second.end())
          ejemplo = Muestra(v->second);
      s += "| `" + std::string(f.conexion) + "` | `" + std::string(col) + "` | " + ejemplo + " |\n";
    }
  }
  return s + "\n";
}

std::string Referencia() {
  std::string r = std::string(kInicio) + "\n\n";
  r += "Written from a run of the report modules over the test documents (tests/data/report); an "
       "empty example means no test document sets it. Numbered families start at 0 (`<n>`) or "
       "1 (`<k>`). The generic addenda may add parameters of any name.\n\n";
  // 4.0 reads the top data folder, 3.3 the cfdi33 folder and 2.x the cfd2x folder; the sections
  // appear in that order.
  r += Seccion(ContratoDe(Generacion::CFDI40), Corre<TPDFUnit40, TCFD40, TDestino40>(""));
  r += Seccion(ContratoDe(Generacion::CFDI33), Corre<TPDFUnit33, TCFD33, TDestino33>("cfdi33"));
  r += Seccion(ContratoDe(Generacion::CFD2030), Corre<TPDFUnit, TCFD, report::Destination>("cfd2x"));
  return r + kFin;
}

TEST(Referencia, TheTemplateDocumentListsWhatTheModulesProvide) {
  const std::string actual = LeeArchivo(kDocumento);
  const std::size_t a = actual.find(kInicio);
  const std::size_t b = actual.find(kFin);
  const std::string nueva = Referencia();
  // A non-empty variable rewrites the file. If the markers are missing or out of order, a new
  // heading and the reference are appended instead. The test is then skipped, so a rewrite never
  // counts as a pass.
  if (const char* w = std::getenv("TEZMORA_WRITE_REFERENCE"); w && *w) {
    std::string texto = actual;
    if (a != std::string::npos && b != std::string::npos && b > a) {
      texto.replace(a, b + std::string(kFin).size() - a, nueva);
    } else {
      texto += "\n## Every name, by generation\n\n" + nueva + "\n";
    }
    std::ofstream(kDocumento, std::ios::binary) << texto;
    GTEST_SKIP() << "rewrote " << kDocumento;
  }
  // Without rewriting, both markers must exist, and the text between them must match a fresh run
  // byte for byte.
  ASSERT_NE(a, std::string::npos) << kDocumento << " has no reference section";
  ASSERT_NE(b, std::string::npos);
  EXPECT_EQ(actual.substr(a, b + std::string(kFin).size() - a), nueva)
      << "docs/templates.md is out of date: rewrite it with TEZMORA_WRITE_REFERENCE=1 "
         "build/asan/tests/report/report_tests --gtest_filter='Referencia.*'";
}

}  // namespace
}  // namespace tz::test
