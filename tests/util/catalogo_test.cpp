/*
 * Checks tz::Catalogo, which reads an INI file of sections mapping codes to descriptions, and
 * DescripcionCatalogo, which prints "code (description)" or the code alone when nothing is found.
 * The reader is built on a file path and consulted on each call: the tests rewrite, grow, retime,
 * delete and restore that file between calls and expect every change to show on the next lookup.
 * Files saved as Windows-1252, UTF-8 with a byte order mark, or UTF-16 of either byte order must
 * decode to the same text, and problema() reports the file and the encoding when a fallback was
 * needed. The shipped catalogue is checked for format, for an identical copy beside the program,
 * for its full set of sections, and for a description of every code in the 3.3 and 4.0 sample
 * documents.
 */
#include "util/catalogo.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "tests/common/corpus.h"
#include "util/utf.h"

namespace fs = std::filesystem;

namespace {

// Rules file with deliberately awkward lines; each case below states the rule it exercises.
const fs::path kReglas = fs::path(TEZMORA_TEST_DATA) / "util" / "catalogo_reglas.ini";
const fs::path kShippedSource = fs::path(TEZMORA_SOURCE_DIR) / "templates" / "Catalogo.ini";
const fs::path kShippedBuilt = fs::path(TEZMORA_BIN_DIR) / "Catalogo.ini";

// Binary mode keeps "\r" and byte order marks; a file that cannot be opened yields an empty
// string, which the shipped-file test treats as failure.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Binary and truncating, so the file holds exactly these bytes, with no newline translation and
// nothing left from a longer previous write.
void writeAll(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A per-process counter gives each instance its own directory under the test temporary folder;
// remove_all first clears leftovers from an earlier run with the same number.
class TempDir {
 public:
  TempDir() : path_(fs::path(testing::TempDir()) / ("tz_catalogo_" + std::to_string(counter_++))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  // The error_code overload keeps a failed cleanup from throwing out of the destructor.
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

TEST(Catalogo, ReadsTheFileLikeThePrivateProfileReader) {
  const tz::Catalogo cat(kReglas);
  const struct { const char* seccion; const char* valor; const char* out; } cases[] = {
      {"MetodoDePago", "01", "01 (Efectivo)"},                 // the first of two equal keys
      {"MetodoDePago", "02", "02 (Cheque nominativo)"},        // key and value trimmed
      {"MetodoDePago", "03", "03"},                            // empty description
      {"MetodoDePago", "04", "04 (Tarjeta de crédito)"},       // quotes dropped
      {"MetodoDePago", "05", "05 (Monedero)"},
      {"MetodoDePago", "06", "06 (\"sin cerrar)"},             // unpaired quote stays
      {"MetodoDePago", "07", "07"},                            // only in a repeated section: ignored
      {"MetodoDePago", "99", "99"},                            // commented out
      {"MetodoDePago", "98", "98"},
      {"MetodoDePago", "sin igual", "sin igual"},
      {"METODODEPAGO", "01", "01 (Efectivo)"},                 // section without regard to case
      {"FormaPago", "clave", "clave (Sin distinguir mayúsculas)"},
      {"FormaPago", "a", "a (b=c)"},                           // the first "=" separates
      {"ñandú", "Ñ", "Ñ (eñe)"},                                // accented capitals fold too
      {"Vacía", "01", "01"},
      {"NoExiste", "01", "01"},
      {"MetodoDePago", " 01", " 01"},                          // the value is looked up as given
      {"MetodoDePago", "", ""},
      {"MetodoDePago", "  ", "  "},                            // blanks only: unchanged
      {"MetodoDePago", "\t\r\n", "\t\r\n"},
      {"", "clave", "clave"},                                  // lines before any section belong nowhere
  };
  // The lookup returns the value alone whenever no description exists, which is why unknown,
  // commented and blank cases expect their input back unchanged.
  for (const auto& c : cases)
    EXPECT_EQ(tz::DescripcionCatalogo(cat, c.seccion, c.valor), c.out) << c.seccion << " / " << c.valor;
  // The rules file is valid UTF-8, so no encoding problem may be reported.
  EXPECT_EQ(cat.problema(), "");
}

TEST(Catalogo, WithoutTheFileGivesTheValueAlone) {
  TempDir dir;
  // enCarpeta always names Catalogo.ini inside the folder, whether or not that file exists.
  const auto cat = tz::Catalogo::enCarpeta(dir.path());
  EXPECT_EQ(cat.archivo(), dir.path() / "Catalogo.ini");
  EXPECT_EQ(tz::DescripcionCatalogo(cat, "FormaPago", "01"), "01");
  EXPECT_EQ(cat.problema(), "");
  // A folder where the file should be is no catalogue either.
  fs::create_directory(cat.archivo());
  EXPECT_EQ(tz::DescripcionCatalogo(cat, "FormaPago", "01"), "01");
}

TEST(Catalogo, SeesChangesOfTheFileOnTheNextCall) {
  TempDir dir;
  const auto cat = tz::Catalogo::enCarpeta(dir.path());
  writeAll(cat.archivo(), "[FormaPago]\n01=Efectivo\n");
  EXPECT_EQ(tz::DescripcionCatalogo(cat, "FormaPago", "01"), "01 (Efectivo)");

  // Same section and key, but the file is now longer, so a changed size alone has to trigger the
  // reread.
  writeAll(cat.archivo(), "[FormaPago]\n01=Efectivo en caja\n");  // another size
  EXPECT_EQ(tz::DescripcionCatalogo(cat, "FormaPago", "01"), "01 (Efectivo en caja)");

  writeAll(cat.archivo(), "[FormaPago]\n01=Efectivo EN CAJA\n");  // same size, later time
  // Same size as before, so only the modification time differs; moving it five seconds forward
  // makes that difference certain even if both writes fell in one clock tick.
  fs::last_write_time(cat.archivo(), fs::last_write_time(cat.archivo()) + std::chrono::seconds(5));
  EXPECT_EQ(tz::DescripcionCatalogo(cat, "FormaPago", "01"), "01 (Efectivo EN CAJA)");

  // With the file gone the lookup falls back to the value alone instead of keeping the last
  // contents.
  fs::remove(cat.archivo());
  EXPECT_EQ(tz::DescripcionCatalogo(cat, "FormaPago", "01"), "01");

  // A file that reappears after being deleted is read again on the next call.
  writeAll(cat.archivo(), "[FormaPago]\n01=De vuelta\n");
  EXPECT_EQ(tz::DescripcionCatalogo(cat, "FormaPago", "01"), "01 (De vuelta)");
}

TEST(Catalogo, ReadsFilesWrittenByWindowsEditors) {
  TempDir dir;
  const fs::path ini = dir.path() / "Catalogo.ini";
  const tz::Catalogo cat(ini);

  // ANSI (Windows-1252): é is one byte, the euro sign is 0x80.
  writeAll(ini, "[FormaPago]\r\n04=Tarjeta de cr\xE9" "dito \x80\r\n");
  EXPECT_EQ(tz::DescripcionCatalogo(cat, "FormaPago", "04"), "04 (Tarjeta de crédito €)");
  // problema names the file and the Windows-1252 fallback after the ANSI file is read.
  EXPECT_NE(cat.problema().find(ini.string()), std::string::npos) << cat.problema();
  EXPECT_NE(cat.problema().find("Windows-1252"), std::string::npos) << cat.problema();

  // UTF-8 with a byte order mark.
  writeAll(ini, "\xEF\xBB\xBF[FormaPago]\r\n04=Tarjeta de crédito\r\n");
  EXPECT_EQ(tz::DescripcionCatalogo(cat, "FormaPago", "04"), "04 (Tarjeta de crédito)");
  // After a clean UTF-8 read the problem text is empty again, so it reflects only the latest read.
  EXPECT_EQ(cat.problema(), "");

  // UTF-16 (little and big endian) with a byte order mark, as Notepad saves "Unicode".
  const std::u16string text = u"[FormaPago]\r\n04=Tarjeta de cr\u00E9dito\r\n";
  // Each UTF-16 code unit is written as two bytes: low then high for little endian, high then low
  // for big endian, after the matching byte order mark.
  for (const bool big : {false, true}) {
    std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t c : text) {
      const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
      bytes += big ? hi : lo;
      bytes += big ? lo : hi;
    }
    // One trailing space for little endian and two for big endian, so the two rounds differ in
    // size and the second is reread without touching the file time.
    bytes += std::string(static_cast<std::size_t>(big) + 1, ' ');  // change the size every round
    writeAll(ini, bytes);
    EXPECT_EQ(tz::DescripcionCatalogo(cat, "FormaPago", "04"), "04 (Tarjeta de crédito)") << big;
  }
}

// ---- The shipped catalogue ------------------------------------------------------------

const std::vector<std::string> kSecciones = {
    "Banco", "ClaveTipoCarga", "ConfigAutotransporte", "CveTransporte", "Exportacion", "FiguraTransporte",
    "FormaPago", "Impuesto", "Meses", "MetodoDePago", "MetodoPago", "OrigenRecurso",
    "ParteTransporte", "Periodicidad", "PeriodicidadPago", "RegimenAduanero", "RegimenFiscal", "RiesgoPuesto",
    "SubTipoRem", "TipoContrato", "TipoDeComprobante", "TipoDeServicio", "TipoDeTrafico", "TipoEstacion",
    "TipoIncapacidad", "TipoJornada", "TipoNomina", "TipoRegimen", "TipoRelacion", "UsoCFDI"};

// The parser here is independent of tz::Catalogo, so a format error is caught even where the
// reader itself would tolerate it.
TEST(CatalogoIncluido, IsWellFormedAndComplete) {
  const std::string text = readAll(kShippedSource);
  ASSERT_FALSE(text.empty()) << kShippedSource;
  ASSERT_TRUE(tz::isValidUtf8(text));
  EXPECT_NE(text.find("Nómina"), std::string::npos);  // accents kept

  // Every line is a comment, a section or a key with a description; no key twice in a
  // section (the second would silently never be read).
  std::map<std::string, std::set<std::string>> keys;
  std::string section;
  std::istringstream lines(text);
  int n = 0;
  for (std::string line; std::getline(lines, line);) {
    ++n;
    // Lines may end in CRLF; the "\r" is dropped before any check so it never counts as part of a
    // key or description.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      ASSERT_EQ(line.back(), ']') << "line " << n;
      // The brackets are stripped: "[Banco]" gives "Banco"; a second section with the same name
      // fails the emplace.
      section = line.substr(1, line.size() - 2);
      ASSERT_TRUE(keys.emplace(section, std::set<std::string>{}).second) << "section twice: " << section;
      continue;
    }
    const auto eq = line.find('=');
    ASSERT_NE(eq, std::string::npos) << "line " << n << ": " << line;
    ASSERT_FALSE(section.empty()) << "line " << n;
    const std::string key = line.substr(0, eq);
    ASSERT_FALSE(key.empty()) << "line " << n;
    // At least one character must follow the first "=", so "01=" is rejected as an empty
    // description.
    ASSERT_LT(eq + 1, line.size()) << "empty description, line " << n;
    EXPECT_EQ(key.find(' '), std::string::npos) << "line " << n;
    EXPECT_TRUE(keys[section].insert(key).second) << "key twice in [" << section << "]: " << key;
  }
  // The sections found must equal kSecciones exactly, and each must hold a key at least.
  std::set<std::string> expected(kSecciones.begin(), kSecciones.end());
  std::set<std::string> present;
  for (const auto& [name, k] : keys) {
    present.insert(name);
    EXPECT_FALSE(k.empty()) << name;
  }
  EXPECT_EQ(present, expected);
}

TEST(CatalogoIncluido, IsCopiedNextToTheProgram) {
  ASSERT_TRUE(fs::exists(kShippedBuilt)) << kShippedBuilt;
  // Byte-for-byte equality, so the build copy cannot diverge from the source file, not even in
  // line endings.
  EXPECT_EQ(readAll(kShippedBuilt), readAll(kShippedSource));
}

TEST(CatalogoIncluido, DescribesCodesOfEverySection) {
  const tz::Catalogo cat(kShippedSource);
  const struct { const char* seccion; const char* valor; const char* descripcion; } cases[] = {
      {"Banco", "002", "BANAMEX"},
      {"Banco", "012", "BBVA BANCOMER"},
      {"Banco", "072", "BANORTE"},
      {"Banco", "902", "INDEVAL"},
      {"ConfigAutotransporte", "C2", "Camión Unitario (2 llantas en el eje delantero y 4 llantas en el eje trasero)"},
      {"ConfigAutotransporte", "T3S2", "Tractocamión Articulado (10 llantas en el tractocamión, 8 llantas en el semirremolque)"},
      {"ConfigAutotransporte", "GPLATD", "Grúa de Plataforma Tipo D"},
      {"CveTransporte", "01", "Autotransporte"},
      {"CveTransporte", "05", "Ducto"},
      {"ClaveTipoCarga", "CGC", "Carga General Contenerizada"},
      {"RegimenAduanero", "IMD", "Definitivo de importación"},
      {"RegimenAduanero", "TRA", "Tránsitos"},
      {"TipoDeServicio", "TS04", "Tren unitario Intermodal"},
      {"TipoDeTrafico", "TT03", "Tráfico interlineal recibido"},
      {"Exportacion", "01", "No aplica"},
      {"Exportacion", "04", "Definitiva con clave distinta a A1 o cuando no existe enajenación en términos del CFF"},
      {"FiguraTransporte", "01", "Operador"},
      {"FiguraTransporte", "05", "Integrante de Coordinados"},
      {"FormaPago", "01", "Efectivo"},
      {"FormaPago", "03", "Transferencia electrónica de fondos"},
      {"FormaPago", "28", "Tarjeta de débito"},
      {"FormaPago", "99", "Por definir"},
      {"Impuesto", "001", "ISR"},
      {"Impuesto", "002", "IVA"},
      {"Impuesto", "003", "IEPS"},
      {"Meses", "01", "Enero"},
      {"Meses", "12", "Diciembre"},
      {"Meses", "18", "Noviembre-Diciembre"},
      {"MetodoDePago", "01", "Efectivo"},
      {"MetodoDePago", "04", "Tarjeta de crédito"},
      {"MetodoDePago", "99", "Otros"},
      {"MetodoPago", "PUE", "Pago en una sola exhibición"},
      {"MetodoPago", "PPD", "Pago en parcialidades o diferido"},
      {"OrigenRecurso", "IP", "Ingresos propios"},
      {"OrigenRecurso", "IM", "Ingresos mixtos"},
      {"ParteTransporte", "PT01", "Camión unitario"},
      {"ParteTransporte", "PT12", "Locomotora"},
      {"Periodicidad", "01", "Diario"},
      {"Periodicidad", "05", "Bimestral"},
      {"PeriodicidadPago", "04", "Quincenal"},
      {"PeriodicidadPago", "99", "Otra Periodicidad"},
      {"RegimenFiscal", "601", "General de Ley Personas Morales"},
      {"RegimenFiscal", "612", "Personas Físicas con Actividades Empresariales y Profesionales"},
      {"RegimenFiscal", "626", "Régimen Simplificado de Confianza"},
      {"RiesgoPuesto", "1", "Clase I"},
      {"RiesgoPuesto", "5", "Clase V"},
      {"RiesgoPuesto", "99", "No aplica"},
      {"SubTipoRem", "CTR001", "Caballete"},
      {"SubTipoRem", "CTR032", "Volteo Desmontable"},
      {"TipoContrato", "01", "Contrato de trabajo por tiempo indeterminado"},
      {"TipoContrato", "99", "Otro contrato"},
      {"TipoDeComprobante", "I", "Ingreso"},
      {"TipoDeComprobante", "N", "Nómina"},
      {"TipoDeComprobante", "P", "Pago"},
      {"TipoEstacion", "01", "Origen Nacional"},
      {"TipoEstacion", "03", "Destino Final Nacional"},
      {"TipoIncapacidad", "01", "Riesgo de trabajo"},
      {"TipoIncapacidad", "04", "Licencia por cuidados médicos de hijos diagnosticados con cáncer"},
      {"TipoJornada", "01", "Diurna"},
      {"TipoJornada", "99", "Otra Jornada"},
      {"TipoNomina", "O", "Nómina ordinaria"},
      {"TipoNomina", "E", "Nómina extraordinaria"},
      {"TipoRegimen", "02", "Sueldos (Incluye ingresos señalados en la fracción I del artículo 94 de LISR)"},
      {"TipoRegimen", "09", "Asimilados Honorarios"},
      {"TipoRelacion", "01", "Nota de crédito de los documentos relacionados"},
      {"TipoRelacion", "04", "Sustitución de los CFDI previos"},
      {"TipoRelacion", "07", "CFDI por aplicación de anticipo"},
      {"UsoCFDI", "G03", "Gastos en general"},
      {"UsoCFDI", "P01", "Por definir"},
      {"UsoCFDI", "S01", "Sin efectos fiscales"},
      {"UsoCFDI", "CP01", "Pagos"},
      {"UsoCFDI", "CN01", "Nómina"},
  };
  std::set<std::string> covered;
  for (const auto& c : cases) {
    // Descripcion returns only the description, without the code, unlike DescripcionCatalogo.
    EXPECT_EQ(cat.Descripcion(c.seccion, c.valor), c.descripcion) << c.seccion << " / " << c.valor;
    covered.insert(c.seccion);
  }
  // Equal counts mean the cases touch as many distinct sections as kSecciones has, 30.
  EXPECT_EQ(covered.size(), kSecciones.size());
  EXPECT_EQ(tz::DescripcionCatalogo(cat, "FormaPago", "03"), "03 (Transferencia electrónica de fondos)");
  // FormaPago has no key "07" in the shipped file, so only the value comes back.
  EXPECT_EQ(tz::DescripcionCatalogo(cat, "FormaPago", "07"), "07");  // not a code
  EXPECT_EQ(cat.problema(), "");
}

// Every catalogue code the 3.3 and 4.0 samples carry has a description in the shipped file.
TEST(CatalogoIncluido, DescribesEveryCodeOfTheSampleDocuments) {
  // Without the sample folder the test is skipped rather than failed.
  const auto corpus = corpusDir();
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no sample documents at " << corpus;
  // Maps attribute names to catalogue sections; several attributes share one section, for example
  // MetodoDePagoDR and MetodoPago both look up MetodoPago.
  const std::map<std::string, std::string> seccionDe = {
      {"FormaPago", "FormaPago"}, {"MetodoPago", "MetodoPago"}, {"MetodoDePagoDR", "MetodoPago"},
      {"UsoCFDI", "UsoCFDI"}, {"RegimenFiscal", "RegimenFiscal"}, {"RegimenFiscalReceptor", "RegimenFiscal"},
      {"TipoDeComprobante", "TipoDeComprobante"}, {"Exportacion", "Exportacion"},
      {"Periodicidad", "Periodicidad"}, {"Meses", "Meses"}, {"TipoRelacion", "TipoRelacion"},
      {"Impuesto", "Impuesto"}, {"ImpuestoP", "Impuesto"}, {"ImpuestoDR", "Impuesto"},
      {"TipoNomina", "TipoNomina"}, {"OrigenRecurso", "OrigenRecurso"}, {"TipoContrato", "TipoContrato"},
      {"TipoJornada", "TipoJornada"}, {"TipoRegimen", "TipoRegimen"}, {"RiesgoPuesto", "RiesgoPuesto"},
      {"PeriodicidadPago", "PeriodicidadPago"}, {"Banco", "Banco"}, {"TipoIncapacidad", "TipoIncapacidad"},
      {"ViaEntradaSalida", "CveTransporte"}, {"CvesTransporte", "CveTransporte"},
      {"TipoEstacion", "TipoEstacion"}, {"ConfigVehicular", "ConfigAutotransporte"},
      {"SubTipoRem", "SubTipoRem"}, {"TipoFigura", "FiguraTransporte"}, {"ParteTransporte", "ParteTransporte"},
  };
  const std::set<std::string> kPrefijos = {"cfdi", "nomina12", "pago10", "pago20",
                                            "cartaporte20", "cartaporte30", "cartaporte31"};
  const tz::Catalogo cat(kShippedSource);
  int documents = 0, codes = 0;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (entry.path().extension() != ".xml") continue;
    pugi::xml_document doc;
    // Files that fail to parse are skipped, as are documents of other versions below.
    if (!doc.load_file(entry.path().c_str())) continue;
    const auto root = doc.document_element();
    const std::string version = root.attribute("Version").value();
    if (version != "3.3" && version != "4.0") continue;
    ++documents;
    // Depth-first walk with an explicit stack over element children only.
    std::vector<pugi::xml_node> pending{root};
    while (!pending.empty()) {
      const auto node = pending.back();
      pending.pop_back();
      // The addenda belongs to the issuer, not to the tax schema.
      if (std::string_view(node.name()).ends_with("Addenda")) continue;
      for (const auto& child : node.children())
        if (child.type() == pugi::node_element) pending.push_back(child);
      // Only the schemas whose codes the printed forms describe (other complements have
      // attributes of the same names with their own vocabularies).
      const std::string_view qname = node.name();
      // The prefix is everything before ":"; a name without a colon is compared whole and so never
      // matches a listed prefix.
      if (!kPrefijos.contains(std::string(qname.substr(0, qname.find(':'))))) continue;
      for (const auto& a : node.attributes()) {
        const auto it = seccionDe.find(a.name());
        // Empty attribute values carry no code and are not counted.
        if (it == seccionDe.end() || a.value()[0] == '\0') continue;
        ++codes;
        EXPECT_NE(cat.Descripcion(it->second, a.value()), "")
            << entry.path().filename() << ": " << a.name() << "=\"" << a.value() << "\" in [" << it->second << "]";
      }
    }
  }
  // Both counts must be positive, so a folder with no matching documents or codes cannot pass
  // vacuously.
  EXPECT_GT(documents, 0);
  EXPECT_GT(codes, 0);
}

}  // namespace
