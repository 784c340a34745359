/*
 * Most tests here load text into a fresh TXMLDocument, bind its root with one of the generated
 * GetComprobante functions, then check how the node layer reads, creates, counts, inserts and
 * serialises nodes. Typed accessors create an attribute or child that is absent, and write it into
 * the document. FindNode, the generic Attribute and the list views only look and never change the
 * document, so several tests compare the whole document text before and after. Errors such as a
 * bad index, a bad integer or a root of the wrong name or namespace surface as tz::xml::Failure
 * exceptions.
 */
#include "binding/xml_node.h"

#include <gtest/gtest.h>

#include "binding/cfdv2030.h"
#include "binding/cfdv33.h"
#include "binding/cfdv40.h"

namespace {

using tz::xml::TXMLDocument;
using tz::xml::Failure;

// The namespace URI that the 4.0 binding expects; nodes created through that binding must report
// it as their NamespaceURI.
const std::string kNs4 = "http://www.sat.gob.mx/cfd/4";

// A 4.0 document with three concepts separated by a comment and whitespace; the first
// concept has two Parte children, the second none.
const char* kConceptos = R"(<?xml version="1.0" encoding="UTF-8"?>
<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4" Version="4.0" Total="100.00">
  <cfdi:Emisor Rfc="AAA010101AAA" Nombre="Primero"/>
  <cfdi:Emisor Rfc="BBB010101BBB" Nombre="Segundo"/>
  <cfdi:Conceptos>
    <cfdi:Concepto Descripcion="uno">
      <cfdi:Parte Descripcion="p1"/>
      <cfdi:Parte Descripcion="p2"><cfdi:InformacionAduanera NumeroPedimento="23  47  3807  8003832"/></cfdi:Parte>
    </cfdi:Concepto>
    <!-- a comment between concepts -->
    <cfdi:Concepto Descripcion="dos"/>
    <cfdi:Concepto Descripcion="tres"/>
  </cfdi:Conceptos>
</cfdi:Comprobante>)";

// Returns the same document so a call can feed straight into a binding. A failed load is reported
// with the parser's reason but does not stop the test, so the checks that follow still run.
TXMLDocument& load(TXMLDocument& doc, std::string_view text) {
  std::string why;
  EXPECT_TRUE(doc.LoadXML(text, &why)) << why;
  return doc;
}

// The document text is checked before and after the read: reading the absent Descuento returns ""
// and also writes Descuento="" into the document.
TEST(NodeLayer, AbsentAttributeReadsEmptyAndIsCreated) {
  TXMLDocument doc;
  auto c = tz::cfdv40::GetComprobante(load(doc, kConceptos));
  EXPECT_EQ(doc.XML().find("Descuento"), std::string::npos);
  EXPECT_EQ(c.Descuento(), "");
  EXPECT_NE(doc.XML().find(R"(Descuento="")"), std::string::npos);
  EXPECT_EQ(c.Total(), "100.00");
}

// Searching twice shows FindNode leaves no trace. The Complemento accessor then creates the
// element with the root's cfdi prefix, appends it as the last child, and a later FindNode returns
// that same pugi node.
TEST(NodeLayer, AbsentChildIsCreatedWithParentPrefixAndFoundLater) {
  TXMLDocument doc;
  auto c = tz::cfdv40::GetComprobante(load(doc, kConceptos));
  EXPECT_FALSE(c.ChildNodes().FindNode("Complemento"));  // finding never creates
  EXPECT_FALSE(c.ChildNodes().FindNode("Complemento"));
  auto comp = c.Complemento();
  EXPECT_EQ(comp.NodeName(), "cfdi:Complemento");
  EXPECT_EQ(comp.NamespaceURI(), kNs4);
  auto found = c.ChildNodes().FindNode("Complemento");
  ASSERT_TRUE(found);
  EXPECT_EQ(found.dom(), comp.dom());
  EXPECT_EQ(c.dom().last_child(), comp.dom());  // appended after the last child
}

// Under a default namespace, a created child gets no prefix but still resolves to the document's
// namespace.
TEST(NodeLayer, UnprefixedDocumentCreatesUnprefixedChildren) {
  TXMLDocument doc;
  auto c = tz::cfdv2030::GetComprobanteCFD(load(doc, R"(<Comprobante xmlns="http://www.sat.gob.mx/cfd/2" version="2.0"/>)"));
  EXPECT_EQ(c.Emisor().NodeName(), "Emisor");
  EXPECT_EQ(c.Emisor().NamespaceURI(), "http://www.sat.gob.mx/cfd/2");
}

// Count and the indexers skip non-item children such as the comment, while ChildNodes counts all
// four. An index past either end throws Failure rather than creating an item.
TEST(NodeLayer, CollectionCountsOnlyItemsInDocumentOrder) {
  TXMLDocument doc;
  auto conceptos = tz::cfdv40::GetComprobante(load(doc, kConceptos)).Conceptos();
  ASSERT_EQ(conceptos.Count(), 3);
  EXPECT_EQ(conceptos.Concepto(0).Descripcion(), "uno");
  EXPECT_EQ(conceptos.Concepto(1).Descripcion(), "dos");
  EXPECT_EQ(conceptos[2].Descripcion(), "tres");
  EXPECT_EQ(conceptos.ChildNodes().Count(), 4);  // the comment is a child, not an item
  EXPECT_THROW(conceptos.Concepto(3), Failure);
  EXPECT_THROW(conceptos.Concepto(-1), Failure);
}

// Parte and InformacionAduanera on a concept are list views: counting them creates nothing, which
// the unchanged document text proves. Asking an empty list for item 0 throws.
TEST(NodeLayer, ListObjectCountsOwnItemsWithoutCreating) {
  TXMLDocument doc;
  auto conceptos = tz::cfdv40::GetComprobante(load(doc, kConceptos)).Conceptos();
  const std::string before = doc.XML();
  EXPECT_EQ(conceptos.Concepto(0).Parte().Count(), 2);
  EXPECT_EQ(conceptos.Concepto(1).Parte().Count(), 0);
  EXPECT_EQ(conceptos.Concepto(1).InformacionAduanera().Count(), 0);
  EXPECT_EQ(doc.XML(), before);
  auto parte = conceptos.Concepto(0).Parte()[1];
  EXPECT_EQ(parte.Descripcion(), "p2");
  ASSERT_EQ(parte.Count(), 1);  // Parte is itself a collection of InformacionAduanera
  EXPECT_EQ(parte.InformacionAduanera(0).NumeroPedimento(), "23  47  3807  8003832");
  EXPECT_THROW(conceptos.Concepto(1).Parte().Items(0), Failure);
}

// With two Emisor children, the singular accessor reads the first in document order.
TEST(NodeLayer, FirstOfTwoChildrenIsReturned) {
  TXMLDocument doc;
  EXPECT_EQ(tz::cfdv40::GetComprobante(load(doc, kConceptos)).Emisor().Nombre(), "Primero");
}

// Total() matches the name "Total" exactly, so a lowercase total stays out of its reach and is
// read only through the generic Attribute.
TEST(NodeLayer, AttributeNamesAreCaseSensitive) {
  TXMLDocument doc;
  auto c = tz::cfdv33::GetComprobante(load(doc, R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" Version="3.3" total="5.00"/>)"));
  EXPECT_EQ(c.Total(), "");
  EXPECT_EQ(c.Attribute("total"), "5.00");
}

// Each case puts one Emisor under a 4.0 root. Matching goes by local name plus the namespace URI
// the prefix resolves to, not by the prefix text. On a miss, Emisor() appends a new cfdi:Emisor
// beside the unmatched element, which gives two children and an empty Rfc.
TEST(NodeLayer, ChildMatchingByNameAndNamespace) {
  const struct {
    const char* name;
    const char* emisor;  // the Emisor element written under a cfdi:Comprobante in /cfd/4
    bool matches;
  } cases[] = {
      {"same prefix", R"(<cfdi:Emisor Rfc="X"/>)", true},
      {"other prefix, same namespace", R"(<c:Emisor xmlns:c="http://www.sat.gob.mx/cfd/4" Rfc="X"/>)", true},
      {"default namespace redeclared", R"(<Emisor xmlns="http://www.sat.gob.mx/cfd/4" Rfc="X"/>)", true},
      {"no prefix, no default namespace", R"(<Emisor Rfc="X"/>)", false},
      {"same prefix rebound to another namespace", R"(<cfdi:Emisor xmlns:cfdi="http://www.sat.gob.mx/cfd/3" Rfc="X"/>)", false},
      {"other case", R"(<cfdi:emisor Rfc="X"/>)", false},
  };
  for (const auto& c : cases) {
    TXMLDocument doc;
    const std::string text = std::string(R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4">)") + c.emisor +
                             "</cfdi:Comprobante>";
    auto root = tz::cfdv40::GetComprobante(load(doc, text));
    EXPECT_EQ(root.Emisor().Rfc(), c.matches ? "X" : "") << c.name;
    EXPECT_EQ(root.ChildNodes().Count(), c.matches ? 1 : 2) << c.name;  // a miss creates cfdi:Emisor
  }
}

// Only children whose local name and namespace both match count: x:Concepto is in urn:otro and the
// bare Concepto has no namespace. That leaves 2 items, and item 1 is the one with Importe "4".
TEST(NodeLayer, ItemsOfAnotherNamespaceDoNotCount) {
  TXMLDocument doc;
  auto conceptos = tz::cfdv40::GetComprobante(load(doc, R"(
    <cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4" xmlns:x="urn:otro">
      <cfdi:Conceptos><cfdi:Concepto Importe="1"/><x:Concepto Importe="2"/><Concepto Importe="3"/><cfdi:Concepto Importe="4"/></cfdi:Conceptos>
    </cfdi:Comprobante>)")).Conceptos();
  ASSERT_EQ(conceptos.Count(), 2);
  EXPECT_EQ(conceptos.Concepto(1).Importe(), "4");
}

TEST(NodeLayer, AddAndInsertFollowDocumentOrder) {
  TXMLDocument doc;
  auto conceptos = tz::cfdv40::GetComprobante(load(doc, kConceptos)).Conceptos();
  ASSERT_EQ(conceptos.Count(), 3);
  // Add appends after every child, giving uno, comment, dos, tres, cuatro. Insert(0) then puts
  // cero first, and Insert(2) goes before the comment, which moves the comment to child index 3.
  conceptos.Add().Descripcion("cuatro");
  // Insert positions count every child node, the comment included.
  conceptos.Insert(0).Descripcion("cero");
  conceptos.Insert(2).Descripcion("entre");  // children: cero, uno, [entre], comment, dos, tres, cuatro
  ASSERT_EQ(conceptos.Count(), 6);
  const char* order[] = {"cero", "uno", "entre", "dos", "tres", "cuatro"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(conceptos.Concepto(i).Descripcion(), order[i]) << i;
  EXPECT_EQ(conceptos.Concepto(5).NodeName(), "cfdi:Concepto");
  EXPECT_EQ(conceptos.ChildNodes()[3].NodeName(), "#comment");

  // The root holds a list of CfdiRelacionados elements. Add on that list creates one element, and
  // Add on the element creates a CfdiRelacionado child inside it, as the serialised text shows.
  auto relacionados = tz::cfdv40::GetComprobante(doc).CfdiRelacionados();
  EXPECT_EQ(relacionados.Count(), 0);
  auto r = relacionados.Add();
  r.TipoRelacion("04");
  r.Add().UUID("A-1");
  EXPECT_EQ(relacionados.Count(), 1);
  EXPECT_EQ(relacionados[0].CfdiRelacionado(0).UUID(), "A-1");
  EXPECT_NE(doc.XML().find(R"(<cfdi:CfdiRelacionados TipoRelacion="04"><cfdi:CfdiRelacionado UUID="A-1"/>)"), std::string::npos);
}

// Text reads a single text or CDATA child, so CDATA comes back unescaped. An empty element reads
// "" and is given an empty text child, which then serialises as <c></c>. Mixed content, or a
// comment only, throws Failure naming the element.
TEST(NodeLayer, ElementText) {
  TXMLDocument doc;
  load(doc, R"(<r><a>uno</a><b><![CDATA[x<y]]></b><c/><d>t<e/></d><f><!-- c --></f></r>)");
  auto r = doc.DocumentElement();
  auto child = [&](const char* n) { return r.ChildNodes().FindNode(n); };
  EXPECT_EQ(child("a").Text(), "uno");
  EXPECT_EQ(child("b").Text(), "x<y");
  EXPECT_EQ(child("c").Text(), "");
  EXPECT_NE(doc.XML().find("<c></c>"), std::string::npos);  // given an empty text child
  try {
    child("d").Text();
    ADD_FAILURE() << "mixed content read as text";
  } catch (const Failure& e) {
    EXPECT_STREQ(e.what(), "Element \"d\" does not contain a single text node");
  }
  EXPECT_THROW(child("f").Text(), Failure);
}

// noAprobacion is read as an int. Surrounding spaces are accepted. An empty or absent value,
// trailing letters, or a value beyond the int range (99999999999 is above 2147483647) all throw
// Failure.
TEST(NodeLayer, IntegerAttributes) {
  const struct {
    const char* attrs;
    bool fails;
    int value;
  } cases[] = {
      {R"(noAprobacion="12345")", false, 12345},
      {R"(noAprobacion=" 7 ")", false, 7},
      {R"(noAprobacion="")", true, 0},
      {"", true, 0},
      {R"(noAprobacion="12a")", true, 0},
      {R"(noAprobacion="99999999999")", true, 0},
  };
  for (const auto& c : cases) {
    TXMLDocument doc;
    auto root = tz::cfdv2030::GetComprobanteCFD(load(doc, std::string(R"(<Comprobante xmlns="http://www.sat.gob.mx/cfd/2" )") + c.attrs + "/>"));
    if (c.fails) EXPECT_THROW(root.noAprobacion(), Failure) << c.attrs;
    else EXPECT_EQ(root.noAprobacion(), c.value) << c.attrs;
  }
}

// Reads come in shifting orders to show that the lookup does not depend on the previous read. The
// absent FacAtrAdquirente is created on its first read only, which leaves three original
// attributes plus one.
TEST(NodeLayer, AttributeReadsInAnyOrderFindTheFirstMatch) {
  TXMLDocument doc;
  auto e = tz::cfdv40::GetComprobante(load(doc, R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4"><cfdi:Emisor Rfc="R" Nombre="N" RegimenFiscal="601"/></cfdi:Comprobante>)")).Emisor();
  const char* reads[][2] = {{"RegimenFiscal", "601"}, {"Rfc", "R"}, {"Nombre", "N"}, {"RegimenFiscal", "601"},
                            {"FacAtrAdquirente", ""}, {"Nombre", "N"}, {"FacAtrAdquirente", ""}, {"Rfc", "R"}};
  for (const auto& r : reads) {
    const std::string v = std::string(r[0]) == "Rfc" ? e.Rfc() : std::string(r[0]) == "Nombre" ? e.Nombre()
                        : std::string(r[0]) == "RegimenFiscal" ? e.RegimenFiscal() : e.FacAtrAdquirente();
    EXPECT_EQ(v, r[1]) << r[0];
  }
  EXPECT_EQ(e.AttributeNodes().Count(), 4);  // created once

  // Two attributes answer "Total" (by local and by qualified name): the first one wins,
  // whichever attribute was read before.
  TXMLDocument shared;
  auto c = tz::cfdv40::GetComprobante(load(shared, R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4" xmlns:p="urn:p" Version="4.0" p:Total="1" Moneda="MXN" Total="2"/>)"));
  EXPECT_EQ(c.Moneda(), "MXN");
  // p:Total has the local name Total and comes before Total="2", so Total() answers "1", and still
  // does after other attributes have been read.
  EXPECT_EQ(c.Total(), "1");
  EXPECT_EQ(c.Version(), "4.0");
  EXPECT_EQ(c.Total(), "1");
}

// Attribute returns an empty optional for a missing name and adds nothing. It matches by local
// name, so "cfdi" finds the xmlns:cfdi declaration. The attribute list holds that declaration too,
// so Version sits at index 1 of 3.
TEST(NodeLayer, GenericAttributeReadNeverCreates) {
  TXMLDocument doc;
  auto root = load(doc, kConceptos).DocumentElement();
  EXPECT_FALSE(root.Attribute("Descuento").has_value());
  EXPECT_EQ(doc.XML().find("Descuento"), std::string::npos);
  EXPECT_EQ(root.Attribute("Version"), "4.0");
  EXPECT_EQ(root.Attribute("cfdi"), "http://www.sat.gob.mx/cfd/4");  // local name of xmlns:cfdi
  EXPECT_EQ(root.AttributeNodes().Count(), 3);
  EXPECT_EQ(root.AttributeNodes()[1].NodeName(), "Version");
}

// The Anio accessor reads and writes the attribute spelled Año, so a write through it is visible
// under the non-ASCII name.
TEST(NodeLayer, NonAsciiAttributeNames) {
  TXMLDocument doc;
  auto g = tz::cfdv40::GetComprobante(load(doc, R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4"><cfdi:InformacionGlobal Periodicidad="04" Meses="11" Año="2023"/></cfdi:Comprobante>)")).InformacionGlobal();
  EXPECT_EQ(g.Anio(), "2023");
  g.Anio("2024");
  EXPECT_EQ(g.Attribute("Año"), "2024");
}

// Binding checks the root's local name and namespace, not the Version value. The /cfd/3 root fails
// the 4.0 binding with a message naming the namespace it found, yet binds as 3.3 and as the 2030
// CFDI root. It fails the CFD binding, and a Factura root fails the 4.0 binding.
TEST(NodeLayer, BindingChecksRootNameAndNamespace) {
  const char* doc33 = R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" Version="4.0"/>)";
  TXMLDocument doc;
  load(doc, doc33);
  try {
    tz::cfdv40::GetComprobante(doc);
    ADD_FAILURE() << "a /cfd/3 root bound as 4.0";
  } catch (const Failure& e) {
    EXPECT_NE(std::string(e.what()).find("http://www.sat.gob.mx/cfd/3"), std::string::npos) << e.what();
  }
  EXPECT_EQ(tz::cfdv33::GetComprobante(doc).Version(), "4.0");  // whatever Version says
  EXPECT_EQ(tz::cfdv2030::GetComprobanteCFDI(doc).NodeName(), "cfdi:Comprobante");
  EXPECT_THROW(tz::cfdv2030::GetComprobanteCFD(doc), Failure);

  // Loading again into the same document replaces the previous root.
  load(doc, R"(<cfdi:Factura xmlns:cfdi="http://www.sat.gob.mx/cfd/4"/>)");
  EXPECT_THROW(tz::cfdv40::GetComprobante(doc), Failure);

  // With no root present, binding creates Comprobante in the binding's own namespace instead of
  // throwing.
  TXMLDocument empty;  // no root yet: binding creates it
  auto root = tz::cfdv40::GetComprobante(empty);
  EXPECT_EQ(root.NamespaceURI(), kNs4);
  EXPECT_EQ(root.LocalName(), "Comprobante");
}

// XML() of a subtree adds the declarations for the prefixes its names use from ancestors (tfd,
// xsi) and leaves out ones it does not use (cfdi, nomina12 for the stamp). An element's own
// declaration is written once, not repeated.
TEST(NodeLayer, SubtreeXmlCarriesTheDeclarationsItUses) {
  TXMLDocument doc;
  load(doc, R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:tfd="http://www.sat.gob.mx/TimbreFiscalDigital" xmlns:nomina12="http://www.sat.gob.mx/nomina12">
      <cfdi:Complemento>
        <tfd:TimbreFiscalDigital xsi:schemaLocation="a b" Version="1.1" UUID="U-1"/>
        <nomina12:Nomina xmlns:nomina12="http://www.sat.gob.mx/nomina12" Version="1.2"><nomina12:Emisor/></nomina12:Nomina>
      </cfdi:Complemento></cfdi:Comprobante>)");
  auto comp = tz::cfdv40::GetComprobante(doc).Complemento();
  const std::string tfd = comp.ChildNodes()[0].XML();
  EXPECT_EQ(tfd, R"(<tfd:TimbreFiscalDigital xmlns:tfd="http://www.sat.gob.mx/TimbreFiscalDigital" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="a b" Version="1.1" UUID="U-1"/>)");
  // Its own declaration is not repeated; the unused cfdi prefix is not carried.
  const std::string nomina = comp.ChildNodes()[1].XML();
  EXPECT_EQ(nomina, R"(<nomina12:Nomina xmlns:nomina12="http://www.sat.gob.mx/nomina12" Version="1.2"><nomina12:Emisor/></nomina12:Nomina>)");
  // The text stands alone: it parses and binds in its own document.
  TXMLDocument alone;
  load(alone, tfd);
  // The subtree text parses alone and its root binds by local name and namespace.
  EXPECT_NO_THROW(alone.BindRoot("TimbreFiscalDigital", "http://www.sat.gob.mx/TimbreFiscalDigital"));

  // An inherited default namespace is written as xmlns on the subtree's top element, and its
  // children stay unprefixed.
  TXMLDocument cfd;  // default namespace inherited from the root
  load(cfd, R"(<Comprobante xmlns="http://www.sat.gob.mx/cfd/2"><Emisor rfc="X"><DomicilioFiscal calle="C"/></Emisor></Comprobante>)");
  EXPECT_EQ(tz::cfdv2030::GetComprobanteCFD(cfd).Emisor().XML(),
            R"(<Emisor xmlns="http://www.sat.gob.mx/cfd/2" rfc="X"><DomicilioFiscal calle="C"/></Emisor>)");
}

// A default-constructed binding has no node. Reads return "", counts return 0, child accessors
// return bindings that are just as empty, and XML() returns "".
TEST(NodeLayer, NullBindingReadsEmpty) {
  tz::cfdv40::TXMLComprobante none;
  EXPECT_EQ(none.Total(), "");
  EXPECT_EQ(none.Conceptos().Count(), 0);
  EXPECT_EQ(none.Emisor().Rfc(), "");
  EXPECT_EQ(none.XML(), "");
}

}  // namespace
