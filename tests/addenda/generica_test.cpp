/*
 * Tests the generic addenda binding: parsing a text whose root is Addenda in its own namespace,
 * reading its Dato pairs, and finding such an addenda inside a loaded CFDI. SetAddenda parses a
 * whole text and either replaces the held addenda or throws Failure, leaving the previous one in
 * place. Datos() lists Nombre/Valor pairs in document order. BuscaAddendaGenerica returns the
 * matching addenda as text, carrying its namespace declaration, and leaves the document as it was.
 */
#include "addenda/generica.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cfd/cfd40.h"

namespace {

using Datos = std::vector<std::pair<std::string, std::string>>;
using tz::xml::Failure;

// The root declares the prefix itself; a text that relies on a declaration outside the root fails
// as an undeclared prefix.
const std::string kAbre = R"(<generica:Addenda xmlns:generica="https://tezmora.mx/generica">)";
const std::string kCierra = "</generica:Addenda>";

// Addenda("") yields an empty DatosExtra, which reads as no data.
std::string Addenda(const std::string& datos) {
  return kAbre + "<generica:DatosExtra>" + datos + "</generica:DatosExtra>" + kCierra;
}

// Returns the what() of a Failure, or an empty string when f throws nothing; any other exception
// escapes and fails the test.
std::string failure(const std::function<void()>& f) {
  try {
    f();
  } catch (const Failure& e) {
    return e.what();
  }
  return "";
}

TEST(AddendaGenerica, NamespaceOfTheBindingIsTheDocumentedOne) {
  tz::xml::TXMLDocument doc;
  ASSERT_TRUE(doc.LoadXML(kAbre + kCierra));
  EXPECT_NO_THROW(tz::addenda_generica::GetAddendaGenerica(doc));
  EXPECT_EQ(tz::addenda_generica::GetAddendaGenerica(doc).NamespaceURI(), tz::kEspacioAddendaGenerica);
}

TEST(AddendaGenerica, DataInDocumentOrder) {
  tz::TAddendaGenerica h;
  // The comment and the blank between Dato elements are skipped, and Dato(2) is zero-based, so it
  // is the third.
  h.SetAddenda(Addenda(R"(<generica:Dato Nombre="Dato1" Valor="uno"/><!-- c -->)"
                       R"(<generica:Dato Nombre="Dato2" Valor="dos"/> <generica:Dato Nombre="Dato3" Valor="tres"/>)"));
  EXPECT_EQ(h.Datos(), (Datos{{"Dato1", "uno"}, {"Dato2", "dos"}, {"Dato3", "tres"}}));
  ASSERT_EQ(h.Addenda().DatosExtra().Count(), 3);
  EXPECT_EQ(h.Addenda().DatosExtra().Dato(2).Valor(), "tres");
}

TEST(AddendaGenerica, RepeatedNamesMissingAttributesAndNoData) {
  // A duplicate Nombre is kept as a second pair rather than merged, and a missing attribute reads
  // as an empty string.
  const struct {
    const char* que;
    std::string xml;
    Datos esperado;
  } casos[] = {
      {"same name twice: both, in order, so the later is published last",
       Addenda(R"(<generica:Dato Nombre="N" Valor="antes"/><generica:Dato Nombre="N" Valor="despues"/>)"),
       {{"N", "antes"}, {"N", "despues"}}},
      {"missing Nombre or Valor read empty",
       Addenda(R"(<generica:Dato Valor="sin nombre"/><generica:Dato Nombre="sin valor"/>)"),
       {{"", "sin nombre"}, {"sin valor", ""}}},
      {"no DatosExtra", kAbre + kCierra, {}},
      {"empty DatosExtra", Addenda(""), {}},
      {"a Dato of another namespace is no datum",
       Addenda(R"(<x:Dato xmlns:x="urn:x" Nombre="X" Valor="x"/><generica:Dato Nombre="Y" Valor="y"/>)"),
       {{"Y", "y"}}},
  };
  for (const auto& c : casos) {
    tz::TAddendaGenerica h;
    h.SetAddenda(c.xml);
    EXPECT_EQ(h.Datos(), c.esperado) << c.que;
  }
}

TEST(AddendaGenerica, EachSetReplacesTheLast) {
  tz::TAddendaGenerica h;
  // An unset binding is false, yet reading it gives empty data and a zero count rather than an
  // exception.
  EXPECT_FALSE(static_cast<bool>(h.Addenda()));  // nothing before the first
  EXPECT_TRUE(h.Datos().empty());
  EXPECT_EQ(h.Addenda().DatosExtra().Count(), 0);
  h.SetAddenda(Addenda(R"(<generica:Dato Nombre="A" Valor="1"/><generica:Dato Nombre="B" Valor="2"/>)"));
  // The second set discards A and B entirely.
  h.SetAddenda(Addenda(R"(<generica:Dato Nombre="C" Valor="3"/>)"));
  EXPECT_EQ(h.Datos(), (Datos{{"C", "3"}}));
}

TEST(AddendaGenerica, TextsThatAreNotAGenericAddendaFailAndKeepThePreviousOne) {
  const struct {
    const char* que;
    std::string xml;
    const char* mensaje;
  } casos[] = {
      {"not well-formed", kAbre + "<generica:DatosExtra>" + kCierra, "generic addenda: not well-formed XML at line 1"},
      {"prefix declared only on an enclosing element",
       R"(<generica:Addenda><generica:DatosExtra><generica:Dato Nombre="X" Valor="x"/></generica:DatosExtra></generica:Addenda>)",
       "undeclared prefix \"generica\""},
      {"another namespace", R"(<generica:Addenda xmlns:generica="http://www.sat.gob.mx/generica"/>)",
       "not \"Addenda\" in namespace \"https://tezmora.mx/generica\""},
      {"another root", R"(<generica:DatosExtra xmlns:generica="https://tezmora.mx/generica"/>)", "generica:DatosExtra"},
      {"empty text", "", "no root element"},
  };
  for (const auto& c : casos) {
    tz::TAddendaGenerica h;
    // Each case starts from a good addenda, so the check below shows that a failed set keeps it;
    // mensaje is matched as a substring of the Failure text.
    h.SetAddenda(Addenda(R"(<generica:Dato Nombre="Antes" Valor="sigue"/>)"));
    const std::string m = failure([&] { h.SetAddenda(c.xml); });
    EXPECT_NE(m.find(c.mensaje), std::string::npos) << c.que << ": " << m;
    EXPECT_EQ(h.Datos(), (Datos{{"Antes", "sigue"}})) << c.que;
  }
}

TEST(AddendaGenerica, FoundInADocumentWhereverThePrefixIsDeclared) {
  tz::TCFD40 doc;
  ASSERT_TRUE(doc.LoadFromFile(TEZMORA_TEST_DATA "/addenda/cfdi40_generica_raiz.xml")) << doc.LastError();
  // A copy of the XML taken before the search, to show that the search does not alter the
  // document.
  const std::string antes = doc.XMLDoc().XML();
  const auto texto = tz::BuscaAddendaGenerica(doc.Datos());
  ASSERT_TRUE(texto.has_value());
  EXPECT_EQ(doc.XMLDoc().XML(), antes);
  // The generica:Addenda of the other namespace is passed over; ours carries its declaration.
  EXPECT_EQ(texto->rfind(kAbre, 0), 0u) << *texto;
  tz::TAddendaGenerica h;
  h.SetAddenda(*texto);
  EXPECT_EQ(h.Datos(), (Datos{{"OrdenDeCompra", "OC-2024-0117"}, {"Nota", "Entregar & cobrar"}}));

  tz::TCFD40 sin;
  ASSERT_TRUE(sin.LoadFromString(R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4" Version="4.0">)"
                                 R"(<cfdi:Addenda><generica:Addenda xmlns:generica="urn:otro"/></cfdi:Addenda></cfdi:Comprobante>)"));
  // An addenda with the same qualified name but another namespace URI is not found, and neither is
  // anything under an empty node.
  EXPECT_FALSE(tz::BuscaAddendaGenerica(sin.Datos()).has_value());
  EXPECT_FALSE(tz::BuscaAddendaGenerica(tz::xml::TXMLNode()).has_value());
}

}  // namespace
