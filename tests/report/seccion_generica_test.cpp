// Complements printed from their own names: labels, tables, sub-sections, and what the
// fixed printout shows elsewhere left out.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binding/xml_node.h"
#include "report/seccion_generica.h"

namespace tz::test {
namespace {

// One case for Etiqueta: the name as written in the XML and the label the printout is expected to
// show for it.
struct CasoEtiqueta {
  const char* nombre;
  const char* etiqueta;
};

// The cases pin the rules. A capital after a lower-case letter starts a word, and a run of
// capitals stays whole (RFCImpo gives RFC Impo). A digit starts a word (Pedimento2), the first
// letter is raised and underscores become blanks. Letters outside ASCII pass unchanged, and an
// empty name gives an empty label.
TEST(Etiqueta, NamesBecomeLabels) {
  const std::vector<CasoEtiqueta> casos = {
      {"NumRegIdTrib", "Num Reg Id Trib"}, {"RFCImpo", "RFC Impo"},         {"noIdentificacion", "No Identificacion"},
      {"TotalUSD", "Total USD"},           {"CURP", "CURP"},                 {"IdCCP", "Id CCP"},
      {"Pedimento2", "Pedimento 2"},       {"Antigüedad", "Antigüedad"},     {"tipo_de_dato", "Tipo de dato"},
      {"", ""}};
  // The name is streamed into each failure, so a broken case says which one it is.
  for (const CasoEtiqueta& c : casos) EXPECT_EQ(Etiqueta(c.nombre), c.etiqueta) << c.nombre;
}

// A section as lines, to compare whole: "# title", "## sub-section", "label=value | …",
// "[header] a | b", "row a | b".
std::vector<std::string> Lineas(const std::vector<FilaDeSeccion>& filas) {
  std::vector<std::string> l;
  for (const FilaDeSeccion& f : filas) {
    std::string s;
    // A row that carries both a section and a sub-section shows only the sub-section, because the
    // next line overwrites s.
    if (!f.Seccion.empty()) s = "# " + f.Seccion;
    if (!f.Subseccion.empty()) s = "## " + f.Subseccion;
    // Fields join after any title with " | ", so a title row that also held fields would read "# T
    // | a=b"; a row with only fields starts bare.
    for (const auto& [e, v] : f.Campos) s += (s.empty() ? "" : " | ") + e + "=" + v;
    // Cells replace whatever the row built so far. An empty cell still adds its separator, as in
    // "row SKU-1 | 500.00 | ".
    if (!f.Celdas.empty()) {
      s = f.Encabezado ? "[header] " : "row ";
      for (std::size_t i = 0; i < f.Celdas.size(); ++i) s += (i ? " | " : "") + f.Celdas[i];
    }
    // Every row gives exactly one line, an empty string when it holds nothing, so the row count is
    // compared as well.
    l.push_back(s);
  }
  return l;
}

class Seccion : public ::testing::Test {
 protected:
  // Each call parses into the same document member. A parse failure is a non-fatal failure, and
  // the test goes on with whatever root was loaded.
  xml::TXMLNode Raiz(const std::string& texto) {
    EXPECT_TRUE(doc.LoadXML(texto));
    return doc.DocumentElement();
  }
  xml::TXMLDocument doc;
};

// The expectations: the root's Version goes into the title and not into its fields, and nested
// elements are titled by their path joined with "›". A plural container's items share one table
// whose columns are the attributes in first-seen order, blank where an item lacks one. What an
// item holds prints after the table, under the item's number.
TEST_F(Seccion, FieldsThenTablesThenWhatTheItemsHold) {
  const xml::TXMLNode r = Raiz(R"(<cce11:ComercioExterior xmlns:cce11="urn:x" Version="1.1" Incoterm="FOB" TotalUSD="1000.00">
      <cce11:Receptor NumRegIdTrib="121585958"><cce11:Domicilio Estado="TX" Pais="USA"/></cce11:Receptor>
      <cce11:Mercancias>
        <cce11:Mercancia NoIdentificacion="SKU-1" ValorDolares="500.00">
          <cce11:DescripcionesEspecificas Marca="ACME" NumeroSerie="SN-1"/>
        </cce11:Mercancia>
        <cce11:Mercancia NoIdentificacion="SKU-2" FraccionArancelaria="84713001" ValorDolares="500.00"/>
      </cce11:Mercancias>
    </cce11:ComercioExterior>)");
  EXPECT_EQ(Lineas(SeccionGenerica(r, TituloDeComplemento(r))),
            (std::vector<std::string>{
                "# COMPLEMENTO DE COMERCIO EXTERIOR 1.1",
                "Incoterm=FOB | Total USD=1000.00",
                "## Receptor",
                "Num Reg Id Trib=121585958",
                "## Receptor › Domicilio",
                "Estado=TX | Pais=USA",
                // A plural container with its items is one table, titled by the container.
                "## Mercancias › Mercancia",
                "[header] No Identificacion | Valor Dolares | Fraccion Arancelaria",
                "row SKU-1 | 500.00 | ",
                "row SKU-2 | 500.00 | 84713001",
                "## Mercancias › Mercancia 1 › Descripciones Especificas",
                "Marca=ACME | Numero Serie=SN-1",
            }));
}

// Nine attributes per item are too many for a table, so each Item gets its own sub-section and its
// fields run three to a line, as "A 0=0 | A 1=0 | A 2=0".
TEST_F(Seccion, RepeatedElementsAreATableWiderOnesGoItemByItem) {
  std::string muchos = "<x:Lista xmlns:x=\"urn:x\">";
  for (int i = 0; i < 2; ++i) {
    muchos += "<x:Item";
    for (int a = 0; a < 9; ++a) muchos += " A" + std::to_string(a) + "=\"" + std::to_string(i) + "\"";
    muchos += "/>";
  }
  muchos += "</x:Lista>";
  const std::vector<std::string> l = Lineas(SeccionGenerica(Raiz(muchos), "LISTA"));
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(l[1], "## Item 1");
  EXPECT_EQ(l[2], "A 0=0 | A 1=0 | A 2=0");
  // The second item appears as its own sub-section further down, after the first item's field
  // lines.
  EXPECT_NE(std::find(l.begin(), l.end(), "## Item 2"), l.end());

  // Five columns with a long name would wrap cell by cell: item by item instead.
  const xml::TXMLNode vales = Raiz(R"(<v:Vales xmlns:v="urn:v">
      <v:Concepto identificador="1" fecha="2013-05-01T00:00:00" rfc="AAA010101AAA" nombre="JUAN PEREZ" importe="10"/>
      <v:Concepto identificador="2" fecha="2013-05-02T00:00:00" rfc="BBB010101BBB" nombre="ANA LOPEZ" importe="20"/>
    </v:Vales>)");
  // Only five columns, yet the expected output goes item by item, with the first three fields on
  // the first line.
  const std::vector<std::string> lv = Lineas(SeccionGenerica(vales, "VALES"));
  ASSERT_GE(lv.size(), 2u);
  EXPECT_EQ(lv[1], "## Concepto 1");
  EXPECT_EQ(lv[2], "Identificador=1 | Fecha=2013-05-01T00:00:00 | Rfc=AAA010101AAA");
}

// The 60-character value takes a line of its own, so Corto stands alone before it and Otro starts
// the next line. The text-only child Nota joins the fields with its blanks trimmed, and the empty
// Vacio prints nothing.
TEST_F(Seccion, TextOnlyChildrenAreFieldsAndLongFieldsTakeARow) {
  const std::string largo(60, 'x');
  const xml::TXMLNode r = Raiz("<a:Raiz xmlns:a=\"urn:a\" Corto=\"1\" Largo=\"" + largo +
                               "\" Otro=\"2\"><a:Nota>  una nota  </a:Nota><a:Vacio/></a:Raiz>");
  EXPECT_EQ(Lineas(SeccionGenerica(r, "RAIZ")),
            (std::vector<std::string>{"# RAIZ", "Corto=1", "Largo=" + largo, "Otro=2 | Nota=una nota"}));
}

TEST_F(Seccion, WhatIsPrintedElsewhereIsLeftOut) {
  const xml::TXMLNode r = Raiz(R"(<n:Nomina xmlns:n="urn:n" Version="1.2" TipoNomina="O">
      <n:Percepciones TotalGravado="10" Otro="x"><n:Percepcion Clave="1"/><n:Percepcion Clave="2"/></n:Percepciones>
      <n:Receptor Curp="X"><n:SubContratacion RfcLabora="AAA010101AAA" PorcentajeTiempo="50"/></n:Receptor>
    </n:Nomina>)");
  // Names are matched as written, prefix included.
  const std::string_view propios[] = {"n:Nomina", "tfd:TimbreFiscalDigital"};
  // With the payroll root known, its own attributes, TotalGravado, the Percepcion items and the
  // receiver's Curp are left out. Otro and the sub-contracting, which the list does not cover,
  // still print.
  EXPECT_EQ(Lineas(SeccionGenerica(r, "NÓMINA 1.2", ImpresoAparte(r, propios))),
            (std::vector<std::string>{"# NÓMINA 1.2", "## Percepciones", "Otro=x", "## Receptor › Sub Contratacion",
                                      "Rfc Labora=AAA010101AAA | Porcentaje Tiempo=50"}));
  // Under a name the module does not print in a place of its own (a payroll of another
  // version), all of it shows.
  const std::string_view otros[] = {"nomina12:Nomina"};
  // The prefix differs from "n:Nomina", so nothing is excluded: the root's fields and the
  // Percepcion table both appear.
  const std::vector<std::string> todo = Lineas(SeccionGenerica(r, "NÓMINA", ImpresoAparte(r, otros)));
  EXPECT_NE(std::find(todo.begin(), todo.end(), "Tipo Nomina=O"), todo.end());
  EXPECT_NE(std::find(todo.begin(), todo.end(), "[header] Clave"), todo.end());
  // All of it printed elsewhere: no section at all.
  const xml::TXMLNode t = Raiz(R"(<tfd:TimbreFiscalDigital xmlns:tfd="urn:t" Version="1.1" UUID="U"/>)");
  // The stamp's root is in the list and all of it is covered, so the result holds no row, not even
  // a title.
  EXPECT_TRUE(SeccionGenerica(t, "T", ImpresoAparte(t, propios)).empty());
}

// Twenty thousand nested elements, deep enough that a walk recursing once per level could exhaust
// the stack.
TEST_F(Seccion, AnyDepthPrintsWithoutRecursion) {
  std::string profundo;
  const int n = 20000;
  for (int i = 0; i < n; ++i) profundo += "<e v=\"" + std::to_string(i) + "\">";
  for (int i = 0; i < n; ++i) profundo += "</e>";
  // With n = 3 the count would be 1 + 1 + 4 = 6: the title, the root's field row, and a title plus
  // a field row for each of the two deeper levels.
  const std::vector<FilaDeSeccion> filas = SeccionGenerica(Raiz(profundo), "E");
  // The title, then a sub-section title and a field row for every level below the root.
  EXPECT_EQ(filas.size(), 1u + 1u + 2u * (n - 1));
  // The last row is the deepest element's field, whose v is n - 1.
  EXPECT_EQ(filas.back().Campos.at(0).second, std::to_string(n - 1));
}

TEST_F(Seccion, PlainTextForAConcept) {
  const xml::TXMLNode r = Raiz(R"(<f:Beca xmlns:f="urn:f" Porcentaje="50" Folio="B-77"><f:Tramo De="1" A="2"/></f:Beca>)");
  // The plain text puts CR LF between lines and the title first. Fields appear as "Name: value",
  // three blanks apart, and a child appears as its label with a colon on the line before its own
  // fields.
  EXPECT_EQ(TextoGenerico(r, "Beca"), "\r\nBeca\r\nPorcentaje: 50   Folio: B-77\r\nTramo:\r\nDe: 1   A: 2");
}

}  // namespace
}  // namespace tz::test
