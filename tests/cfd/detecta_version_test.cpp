#include "cfd/detecta_version.h"

#include <gtest/gtest.h>

#include "test_files.h"

namespace {

TEST(DetectaVersion, ReadsTheRootVersionTextually) {
  const struct {
    const char* text;
    int code;
  } cases[] = {
      {R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4" Serie="A" Version="4.0" Total="1">)", 40},
      {R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" version="3.2">)", 32},
      {R"(<cfdi:Comprobante Version="3.3"/>)", 33},
      {R"(<Comprobante xmlns="http://www.sat.gob.mx/cfd/2" version="2.2">)", 22},
      {R"(<comprobante VERSION="2.0">)", 20},
      {R"(<cfdi:Comprobante Version='4.0'>)", 0},     // single quotes are not seen
      {R"(<cfdi:Comprobante Version = "4.0">)", 0},   // nor spaces around "="
      {R"(<cfdi:Comprobante Version="1.0">)", 10},    // unknown version, still a number
      {R"(<cfdi:Comprobante Version="4.x">)", 0},
      {R"(<cfdi:Comprobante Version="">)", 0},
      {R"(<cfdi:Comprobante Version="4.0")", 0},      // start tag never closed
      {R"(<cfdi:Comprobante Serie="A"><cfdi:Emisor Version="4.0"/>)", 0},  // only the root's tag counts
      {R"(<Factura Version="4.0"/>)", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(tz::DetectaVersionTexto(c.text), c.code) << c.text;
}

// Where the textual look is misled by spelling, the parsed root answers: its version
// attribute, whatever the quotes, blanks and comments around it; never a Comprobante that
// is not the root.
TEST(VersionDeRaiz, TheParsedRootDecides) {
  const std::string pad(260, ' ');  // long enough to be taken as XML text
  const struct {
    std::string text;
    int code;
  } cases[] = {
      {R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4" Version='4.0'/>)", 40},
      {R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4" Version = "4.0" />)", 40},
      {R"(<?gen Comprobante version="9.9"?><!-- Comprobante --><Comprobante xmlns="http://www.sat.gob.mx/cfd/2" version='2.2'/>)", 22},
      {R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" version='3.2'/>)", 32},
      {R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" Version='1.0'/>)", 10},
      {R"(<Factura><Comprobante Version="4.0"/></Factura>)", 0},
      {R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4" Version="4.0">)", 0},  // not well-formed
      {R"(<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4"/>)", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(tz::VersionDeRaiz(c.text + pad), c.code) << c.text;
}

using DetectaVersionArchivo = ScratchDir;

TEST_F(DetectaVersionArchivo, PathOrTextGiveTheSameAnswer) {
  std::string text = R"(<?xml version="1.0" encoding="UTF-8"?><cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4" Version="4.0" Sello=")";
  text += std::string(300 - text.size() - 5, 'x') + "\"/>\n";
  ASSERT_GE(text.size(), 256u);
  EXPECT_EQ(tz::DetectaVersion(text), 40);
  const std::string path = Write("f.xml", text);
  ASSERT_LT(path.size(), 256u);
  EXPECT_EQ(tz::DetectaVersion(path), 40);
  EXPECT_EQ(tz::DetectaVersion((dir_ / "nada.xml").string()), 0);
  // A short text is taken for a path, and no such file exists.
  EXPECT_EQ(tz::DetectaVersion(R"(<cfdi:Comprobante Version="4.0"/>)"), 0);
}

}  // namespace
