// The real samples of the shared corpus, when it is there: the stamp's original string against
// the one the tax authority's own stylesheet gives (MANIFEST.json), and the detection of every
// complement the manifest lists.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "cfd/cadena_tfd.h"
#include "cfd/cfd.h"
#include "cfd/cfd33.h"
#include "cfd/cfd40.h"
#include "manifest.h"
#include "test_files.h"
#include "tests/common/corpus.h"

namespace {

using tz::TCFD;
using tz::TCFD33;
using tz::TCFD40;
namespace xml = tz::xml;

// Binds a complement's qualified name, the Tiene* method that detects it, and an accessor to the
// root node of the object that method fills. Revisa walks a list of these for each sample.
template <class Doc>
struct Pregunta {
  std::string nombre;  // qualified name the class searches
  // The pointer is to a non-const member, because detection fills the complement objects.
  bool (Doc::*tiene)();
  std::function<xml::TXMLNode(Doc&)> objeto;  // root of the complement object it fills
};

// Expands to a Pregunta<Doc>, so it needs a type named Doc in scope. It is used only inside
// Preguntas and undefined after it.
#define PREGUNTA(nombre, tiene, campo) \
  Pregunta<Doc> { nombre, &Doc::tiene, [](Doc& d) { return xml::TXMLNode(d.campo.Datos()); } }

template <class Doc>
std::vector<Pregunta<Doc>> Preguntas() {
  // The list is shared by all three classes. The branches below add the names that differ by
  // class.
  std::vector<Pregunta<Doc>> p = {
      PREGUNTA("psgecfd:PrestadoresDeServiciosDeCFD", TienePSGECFD, PSGECFD),
      PREGUNTA("detallista:detallista", TieneDetallista, Detallista),
      PREGUNTA("implocal:ImpuestosLocales", TieneImpLocal, ImpuestoLocal),
      PREGUNTA("donat:Donatarias", TieneDonatarias, Donatarias),
      PREGUNTA("divisas:Divisas", TieneDivisas, Divisas),
      PREGUNTA("leyendasFisc:LeyendasFiscales", TieneLeyendasFiscales, LeyendasFiscales),
      PREGUNTA("nomina12:Nomina", TieneNomina, Nomina),
      PREGUNTA("notariospublicos:NotariosPublicos", TieneNotarios, Notarios),
      PREGUNTA("servicioparcial:parcialesconstruccion", TieneSPC, SPC),
      PREGUNTA("aerolineas:Aerolineas", TieneAerolineas, Aerolineas),
      PREGUNTA("vehiculousado:VehiculoUsado", TieneVehiculoUsado, VehiculoUsado),
      PREGUNTA("ine:INE", TieneINE, INE),
      PREGUNTA("registrofiscal:CFDIRegistroFiscal", TieneCFDIRegistroFiscal, CFDIRegistroFiscal),
      PREGUNTA("tfd:TimbreFiscalDigital", TieneTimbre, Timbre),
  };
  // if constexpr discards the branches for other classes, so each class needs only the members its
  // own branch names.
  if constexpr (std::is_same_v<Doc, TCFD>) {
    p.push_back(PREGUNTA("cce:ComercioExterior", TieneComercioExterior, ComercioExterior));
  } else {
    p.push_back(PREGUNTA("cce11:ComercioExterior", TieneComercioExterior, ComercioExterior));
    p.push_back(PREGUNTA("pfic:PFintegranteCoordinado", TienePFIC, PFIC));
  }
  if constexpr (std::is_same_v<Doc, TCFD33>) {
    p.push_back(PREGUNTA("pago10:Pagos", TieneRecepcionDePagos, RecepcionDePagos));
    p.push_back(PREGUNTA("cartaporte20:CartaPorte", TieneCartaPorte, CartaPorte));
  }
  if constexpr (std::is_same_v<Doc, TCFD40>) {
    p.push_back(PREGUNTA("pago20:Pagos", TieneRecepcionDePagos, RecepcionDePagos));
    // Three entries share TieneCartaPorte. Revisa picks the one whose name equals the document's
    // child, so each sample counts once.
    for (const char* cp : {"cartaporte20:CartaPorte", "cartaporte30:CartaPorte", "cartaporte31:CartaPorte"})
      p.push_back(PREGUNTA(cp, TieneCartaPorte, CartaPorte));
  }
  return p;
}

#undef PREGUNTA

// The manifest names a complement "<last step of its namespace>:<local name>".
xml::TXMLNode HijoDeComplemento(const xml::TXMLNode& raiz, const std::string& listado) {
  // Without a colon, colon+1 wraps to 0, so both parts become the whole name.
  const auto colon = listado.find(':');
  // The prefix part, with a leading "/", is matched as a suffix of the child's namespace URI. For
  // example, "Pagos20:Pagos" matches an element Pagos whose URI ends in "/Pagos20".
  const std::string ns = "/" + listado.substr(0, colon), local = listado.substr(colon + 1);
  // Only Complemento directly under the root is searched, and only its direct children.
  const xml::TXMLNode complemento = raiz.ChildNodes().FindNode("Complemento");
  if (!complemento) return {};
  for (xml::TXMLNode c = complemento.ChildNodes().First(); c; c = c.NextSibling()) {
    const std::string uri = c.NamespaceURI();
    // The size check comes first because compare throws out_of_range when its start position
    // exceeds the string.
    if (c.IsElement() && c.LocalName() == local && uri.size() >= ns.size() &&
        uri.compare(uri.size() - ns.size(), ns.size(), ns) == 0)
      return c;
  }
  return {};
}

struct Cuenta {
  // cadenas counts stamp strings compared, cadenasConDiferenciaConocida counts those that needed
  // normalising to match, and complementos counts detections confirmed.
  int cadenas = 0, cadenasConDiferenciaConocida = 0, complementos = 0;
};

template <class Doc>
void Revisa(const std::string& path, const EntradaManifiesto& e, Cuenta& cuenta) {
  Doc doc;
  ASSERT_TRUE(doc.LoadFromFile(path)) << doc.LastError();
  // A snapshot taken before any question, compared at the end to prove that none of them edits the
  // document.
  const std::string antes = doc.XMLDoc().XML();

  if (e.Tiene("tfd_original_string_by_sat_xslt")) {
    const std::string sat = e.Texto("tfd_original_string_by_sat_xslt");
    const std::string nuestra = doc.CadenaOriginalTFD();
    // An exact match passes outright. Otherwise our string must equal the stylesheet's after the
    // same normalisation.
    if (nuestra != sat) {
      // The one known difference: a space next to a "|" inside a value, which our passes remove.
      EXPECT_EQ(nuestra, tz::NormalizaCadenaOriginal(sat)) << "the stylesheet gives " << sat;
      ++cuenta.cadenasConDiferenciaConocida;
    }
    ++cuenta.cadenas;
  }

  const auto preguntas = Preguntas<Doc>();
  // count is checked before at, so an entry without a "complements" list gives an empty loop
  // instead of a throw.
  const auto listados = e.listas.count("complements") ? e.listas.at("complements") : std::vector<std::string>{};
  for (const std::string& listado : listados) {
    SCOPED_TRACE(listado);
    // Addenda is a root child, not a Complemento child, so it gets its own question.
    if (listado == "Addenda") {
      EXPECT_TRUE(doc.TieneAddenda());
      continue;
    }
    const xml::TXMLNode hijo = HijoDeComplemento(doc.Datos(), listado);
    if (!hijo) continue;  // a concept complement, under ComplementoConcepto
    for (const auto& p : preguntas) {
      // Matching is by node name as written, so a listed complement under a prefix no question
      // uses is not counted.
      if (p.nombre != hijo.NodeName()) continue;
      EXPECT_TRUE((doc.*p.tiene)()) << p.nombre;
      // The filled object must carry the same qualified name and namespace as the document's
      // element.
      EXPECT_EQ(p.objeto(doc).NodeName(), p.nombre);
      EXPECT_EQ(p.objeto(doc).NamespaceURI(), hijo.NamespaceURI());
      ++cuenta.complementos;
    }
  }
  // Every question answers without failing on every sample, and none changes the document.
  for (const auto& p : preguntas) EXPECT_NO_THROW((doc.*p.tiene)()) << p.nombre;
  EXPECT_EQ(doc.XMLDoc().XML(), antes);
}

TEST(CorpusComplementos, StampStringAndDetectionOfEveryListedComplement) {
  const std::filesystem::path dir = corpusDir();
  // Without a manifest the test is skipped, not failed.
  if (!std::filesystem::is_regular_file(dir / "MANIFEST.json")) GTEST_SKIP() << "no corpus at " << dir;
  const std::string texto = ScratchDir::Read((dir / "MANIFEST.json").string());
  const auto entradas = LectorManifiesto(texto).Lee();
  Cuenta cuenta;
  for (const auto& e : entradas) {
    const std::string path = (dir / e.Texto("file")).string();
    SCOPED_TRACE(path);
    const std::string version = e.Texto("version");
    // Any version other than 4.0 or 3.3 goes to TCFD.
    if (version == "4.0") Revisa<TCFD40>(path, e, cuenta);
    else if (version == "3.3") Revisa<TCFD33>(path, e, cuenta);
    else Revisa<TCFD>(path, e, cuenta);
  }
  // Both counts must be positive, so a corpus from which nothing was compared or detected fails.
  EXPECT_GT(cuenta.cadenas, 0);
  EXPECT_GT(cuenta.complementos, 0);
  std::printf("corpus: %d stamp strings compared (%d with a space next to a \"|\" inside a value), "
              "%d complements detected\n",
              cuenta.cadenas, cuenta.cadenasConDiferenciaConocida, cuenta.complementos);
}

}  // namespace
