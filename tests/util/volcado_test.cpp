#include "util/volcado.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/common/corpus.h"
#include "util/utf.h"

namespace {

pugi::xml_document parse(const std::string& xml) {
  pugi::xml_document doc;
  const auto r = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_comments);
  EXPECT_TRUE(r) << r.description();
  return doc;
}

const std::string kLimite = std::string(tz::kLineaLimiteVolcadoXML) + "\r\n";

// Removes the limit lines at the end and says how many there were.
int stripLimitLines(std::string& dump) {
  int n = 0;
  while (dump.ends_with(kLimite)) {
    dump.resize(dump.size() - kLimite.size());
    ++n;
  }
  return n;
}

TEST(VolcadoXML, WritesOneIndentedLinePerNodeAndAttribute) {
  auto doc = parse("<Addenda><A x=\"1\">t</A></Addenda>");
  EXPECT_EQ(tz::VolcadoXML(doc.document_element()), "[Addenda]\r\n|\t[A]\r\n|\t|\tx  =  1\r\n|\t|\tt\r\n");

  doc = parse(
      "<cfdi:Addenda xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" a=\"&lt;&amp;\" b=\"\">"
      "<!-- nota --><ext:Dato Nombre=\"Año\">Peña<![CDATA[<x>]]></ext:Dato><Vacío/></cfdi:Addenda>");
  EXPECT_EQ(tz::VolcadoXML(doc.document_element()),
            "[cfdi:Addenda]\r\n"
            "|\txmlns:cfdi  =  http://www.sat.gob.mx/cfd/4\r\n"
            "|\ta  =  <&\r\n"
            "|\tb  =  \r\n"
            "|\t[#comment]\r\n"
            "|\t[ext:Dato]\r\n"
            "|\t|\tNombre  =  Año\r\n"
            "|\t|\tPeña\r\n"
            "|\t|\t[#cdata-section]\r\n"
            "|\t[Vacío]\r\n");

  // The document node and a text node can be dumped too; a null node gives nothing.
  doc = parse("<r>t</r>");
  EXPECT_EQ(tz::VolcadoXML(doc), "[#document]\r\n|\t[r]\r\n|\t|\tt\r\n");
  EXPECT_EQ(tz::VolcadoXML(doc.document_element().first_child()), "t\r\n");
  EXPECT_EQ(tz::VolcadoXML(pugi::xml_node()), "");
}

TEST(VolcadoXML, StopsGrowingPastTheLimitCountingUtf16Units) {
  // Each item is two lines of mostly two-byte characters, so a byte count would stop
  // the dump at half the size.
  std::string xml = "<r>";
  for (int i = 0; i < 20000; ++i) xml += "<i>ñññññññññññññññññññññññññññññ</i>";
  xml += "</r>";
  const auto doc = parse(xml);
  std::string dump = tz::VolcadoXML(doc.document_element());
  ASSERT_TRUE(dump.ends_with(kLimite));
  const int limitLines = stripLimitLines(dump);
  EXPECT_GE(limitLines, 1);
  EXPECT_LE(limitLines, 2);  // one inside the last item reached, maybe one at the root
  // The last node line took the dump past the limit; without it the dump was within.
  const auto lastLine = dump.rfind("\r\n", dump.size() - 3);
  EXPECT_GT(tz::utf16Length(dump), tz::kLimiteVolcadoXML);
  EXPECT_LE(tz::utf16Length(dump.substr(0, lastLine + 2)), tz::kLimiteVolcadoXML);
}

TEST(VolcadoXML, EveryLevelWithChildrenLeftWritesTheLimitLineAgain) {
  // Three groups, the limit is reached well inside the first: the first group writes the
  // line at its next item, the root at its next group; the other groups never appear.
  std::string xml = "<r>";
  for (const char* g : {"uno", "dos", "tres"}) {
    xml += std::string("<") + g + ">";
    for (int i = 0; i < 10000; ++i) xml += "<item n=\"" + std::to_string(i) + "\"/>";
    xml += std::string("</") + g + ">";
  }
  xml += "</r>";
  const auto doc = parse(xml);
  std::string dump = tz::VolcadoXML(doc.document_element());
  EXPECT_EQ(stripLimitLines(dump), 2);
  EXPECT_NE(dump.find("|\t[uno]\r\n"), std::string::npos);
  EXPECT_EQ(dump.find("[dos]"), std::string::npos);
  EXPECT_EQ(dump.find("[tres]"), std::string::npos);
  EXPECT_LT(tz::utf16Length(dump), tz::kLimiteVolcadoXML + 100);
}

TEST(VolcadoXML, SurvivesDeepNesting) {
  constexpr int kDepth = 100000;
  std::string xml;
  xml.reserve(kDepth * 8);
  for (int i = 0; i < kDepth; ++i) xml += "<a>";
  xml += "fondo";
  for (int i = 0; i < kDepth; ++i) xml += "</a>";
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(xml.data(), xml.size()));
  std::string dump = tz::VolcadoXML(doc.document_element());
  // A chain has no later siblings: the level that hits the limit writes the only line.
  EXPECT_EQ(stripLimitLines(dump), 1);
  EXPECT_GT(tz::utf16Length(dump), tz::kLimiteVolcadoXML);
  EXPECT_EQ(dump.find("fondo"), std::string::npos);
}

TEST(VolcadoXML, DumpsTheAddendasOfTheSampleDocuments) {
  const auto corpus = corpusDir();
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no sample documents at " << corpus;
  int dumped = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().extension() != ".xml") continue;
    pugi::xml_document doc;
    if (!doc.load_file(entry.path().c_str())) continue;
    for (const auto& child : doc.document_element().children()) {
      const std::string_view name = child.name();
      if (name != "cfdi:Addenda" && name != "Addenda") continue;
      const std::string dump = tz::VolcadoXML(child);
      EXPECT_TRUE(dump.starts_with(std::string("[").append(name).append("]\r\n"))) << entry.path().filename();
      EXPECT_TRUE(dump.ends_with("\r\n"));
      EXPECT_TRUE(tz::isValidUtf8(dump));
      ++dumped;
    }
  }
  if (dumped == 0) GTEST_SKIP() << "no sample carries an addenda";
}

}  // namespace
