// Documents come from outside: hostile or broken input must fail cleanly and quickly.
#include <gtest/gtest.h>

#include "binding/cfdv40.h"
#include "binding/xml_node.h"

namespace {

using tz::xml::TXMLDocument;

TEST(Untrusted, MalformedTextReportsLineAndColumn) {
  const struct {
    const char* text;
    const char* where;
  } cases[] = {
      {"<a>\r\n  <b>\r\n</a>", "line 3, column 3"},
      {"<a>\n<b x='1\"/>", "line 2, column "},
      {"<r>ñandú <</r>", "line 1, column 11"},  // columns count characters, not bytes
  };
  for (const auto& c : cases) {
    TXMLDocument doc;
    std::string why;
    EXPECT_FALSE(doc.LoadXML(c.text, &why)) << c.text;
    EXPECT_NE(why.find("not well-formed XML at "), std::string::npos) << why;
    EXPECT_NE(why.find(c.where), std::string::npos) << why;
    EXPECT_FALSE(doc.Active());
  }
}

TEST(Untrusted, StructuralFaultsAreRefused) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"", "no root element"},
      {"   <!-- only a comment -->", "no root element"},
      {"<a/><b/>", "more than one root element"},
      {"<a>\n<b x=\"1\" y=\"\" x=\"2\"/></a>", "duplicate attribute \"x\" in element \"b\""},
  };
  for (const auto& c : cases) {
    TXMLDocument doc;
    std::string why;
    EXPECT_FALSE(doc.LoadXML(c.text, &why)) << c.text;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.text << ": " << why;
  }
}

TEST(Untrusted, DocumentTypeDeclarationsAndEntityBombsAreRefused) {
  // The classic expansion bomb: would be gigabytes if expanded.
  std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n";
  bomb += " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n";
  for (int i = 2; i <= 9; ++i) {
    bomb += " <!ENTITY lol" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) bomb += "&lol" + std::to_string(i - 1) + ";";
    bomb += "\">\n";
  }
  bomb += "]>\n<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" Serie=\"&lol9;\"/>";

  const std::string external =
      "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>";
  const std::string nested = "<!DOCTYPE r [" + std::string(100000, '<') + "]><r/>";
  for (const std::string* text : {static_cast<const std::string*>(&bomb), &external, &nested}) {
    TXMLDocument doc;
    std::string why;
    EXPECT_FALSE(doc.LoadXML(*text, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(doc.Active());
  }
  TXMLDocument doc;
  std::string why;
  EXPECT_FALSE(doc.LoadXML(bomb, &why));
  EXPECT_EQ(why, "document type declarations (DOCTYPE) are not accepted");
}

TEST(Untrusted, UndeclaredEntityReferencesStayText) {
  // Without a DOCTYPE nothing can define an entity; a stray reference is kept as written.
  TXMLDocument doc;
  ASSERT_TRUE(doc.LoadXML(R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4" Serie="&lol9;&amp;"/>)"));
  EXPECT_EQ(tz::cfdv40::GetComprobante(doc).Serie(), "&lol9;&");
}

// 100,000 nested elements under the Addenda: parsing, binding, reading, serialising the
// subtree and the document, and destroying it all must work without deep recursion.
TEST(Untrusted, DeepNestingWorksWithoutRecursion) {
  constexpr int kDepth = 100000;
  std::string text = R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4" Version="4.0" Total="1.00"><cfdi:Addenda>)";
  text.reserve(text.size() + kDepth * 8 + 64);
  for (int i = 0; i < kDepth; ++i) text += "<x:a xmlns:x=\"u\">";
  for (int i = 0; i < kDepth; ++i) text += "</x:a>";
  text += "</cfdi:Addenda></cfdi:Comprobante>";
  {
    TXMLDocument doc;
    std::string why;
    ASSERT_TRUE(doc.LoadXML(text, &why)) << why;
    auto c = tz::cfdv40::GetComprobante(doc);
    EXPECT_EQ(c.Total(), "1.00");
    const std::string addenda = c.Addenda().XML();
    EXPECT_EQ(addenda.size(), std::string("<cfdi:Addenda xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\"></cfdi:Addenda>").size() +
                                  static_cast<std::size_t>(kDepth) * (17 + 6) - 5);  // innermost <x:a .../>
    EXPECT_TRUE(doc.XMLContains({"Version=\"4.0\""}));
    // The deepest element resolves its namespace through all its ancestors.
    pugi::xml_node deepest = c.Addenda().dom();
    while (deepest.first_child()) deepest = deepest.first_child();
    EXPECT_EQ(tz::xml::TXMLNode(deepest, &doc).NamespaceURI(), "u");
  }
  // Unclosed: fails with a position, no crash.
  text.resize(text.size() / 2);
  TXMLDocument doc;
  std::string why;
  EXPECT_FALSE(doc.LoadXML(text, &why));
  EXPECT_NE(why.find("line 1, column"), std::string::npos) << why;
}

// "&#x0;" once cut the attribute short without a word.
TEST(Untrusted, CharacterReferencesToNulAreNotWellFormed) {
  const struct {
    const char* text;
    const char* where;
  } cases[] = {
      {"<r a=\"uno&#x0;dos\"/>", "line 1, column 10"},
      {"<r>\n  x&#0000;</r>", "line 2, column 4"},
      {"<r>&#x00000;</r>", "line 1, column 4"},
  };
  for (const auto& c : cases) {
    TXMLDocument doc;
    std::string why;
    EXPECT_FALSE(doc.LoadXML(c.text, &why)) << c.text;
    EXPECT_EQ(why, std::string("not well-formed XML at ") + c.where +
                       ": a character reference to NUL (&#0;), which XML does not allow");
  }
  // Other references, and text that only looks like one, are read as before.
  TXMLDocument doc;
  ASSERT_TRUE(doc.LoadXML(R"(<r a="&#x41;&amp;#0;" b="&#x;&#0"/>)"));
  EXPECT_EQ(tz::xml::TXMLNode(doc.dom().document_element(), &doc).Attribute("a"), "A&#0;");
}

// Two million empty concepts (58 MB) once took 2.6 GB; the element count is checked first.
TEST(Untrusted, DocumentsOfTooManyElementsAreRefusedBeforeParsing) {
  EXPECT_EQ(tz::xml::PrescanXML("<a><!-- c --><?p?><b/>&#0;</a>").startTags, 2u);
  EXPECT_EQ(tz::xml::PrescanXML("<a>&#x0;</a>").nulReference, 3);
  EXPECT_EQ(tz::xml::PrescanXML("<a>&#x1;</a>").nulReference, -1);

  std::string text = "<r>";
  for (std::size_t i = 0; i < tz::xml::kMaxDocumentElements; ++i) text += "<c/>";
  text += "</r>";
  TXMLDocument doc;
  std::string why;
  EXPECT_FALSE(doc.LoadXML(text, &why));
  EXPECT_EQ(why, "the document has more than 1000000 elements, more than accepted");
  text.erase(3, 4);  // one element less: within the limit
  EXPECT_TRUE(doc.LoadXML(text, &why)) << why;
}

TEST(Untrusted, OversizedTextIsRefusedBeforeParsing) {
  std::string text = "<r>";
  text.resize(tz::xml::kMaxDocumentBytes + 1, ' ');
  TXMLDocument doc;
  std::string why;
  EXPECT_FALSE(doc.LoadXML(text, &why));
  EXPECT_EQ(why, "the document is 64 MB, more than the 64 MB accepted");
}

}  // namespace
