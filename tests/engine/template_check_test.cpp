// The template check: what the layout finds it has to cut or draw over, and which names,
// pages, pictures and data views the program never fills.
#include "support.h"

#include "engine/template_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace tz::engine::test {
namespace {

using ::testing::HasSubstr;

// The same list serves as both the known program contracts and the generations checked.
std::vector<const ContratoDePlantilla*> todos() { return TodosLosContratos(); }

// "line: severity text" of the errors and warnings, notes left out.
std::vector<std::string> lines(const std::vector<Finding>& findings) {
  std::vector<std::string> out;
  for (const Finding& f : findings) {
    // Notes are dropped, so an empty result means no errors or warnings. For example, a line-3
    // error becomes "3: error: ...".
    if (f.severity == Finding::Severity::Note) continue;
    out.push_back(std::to_string(f.line) + (f.severity == Finding::Severity::Error ? ": error: " : ": warning: ") +
                  f.text);
  }
  return out;
}

TEST(TemplateCheck, TheLayoutReportsWhatItCutsAndWhatCoversWhat) {
  QTemporaryDir dir;
  const Template t = parseTemplate(R"(<report name="Report2" units="pt" font-family="Liberation Sans" font-size="10">
  <page name="MainPage" margin="20">
    <block>
      <text x="0" y="0" w="60" h="12" overflow="clip">uno dos tres cuatro cinco seis siete</text>
      <text x="100" y="0" w="30" wrap="false">demasiado ancho</text>
      <text x="200" y="0" w="20" h="12" overflow="shrink" min-font-size="9">no cabe ni chiquito</text>
      <text x="300" y="0" w="80">texto fijo</text>
      <text x="300" y="5" w="80" if="Nada">oculto: no estorba</text>
      <text x="300" y="5" w="80">estorba</text>
      <rect x="0" y="0" w="400" h="30"/>
      <text x="0" y="40" w="200">junto</text>
      <text x="0" y="51.5" w="200">abajo, sin tocarse</text>
    </block>
  </page>
</report>)", dir.path().toStdString() + "/t.xml");
  std::vector<std::string> seen;
  // describe(p) supplies both the line number and the message of each problem.
  for (const LayoutProblem& p : layoutProblems(t, todos())) seen.push_back(std::to_string(describe(p).line) + " " + describe(p).text);
  EXPECT_THAT(seen, ::testing::UnorderedElementsAre(
                        "4 the text \"uno dos tres cuatro cinco seis siete\" does not fit its box: 2 of 3 "
                        "lines are not printed (overflow=\"clip\")",
                        "5 the text \"demasiado ancho\" is wider than its box (wrap=\"false\")",
                        "6 the text \"no cabe ni chiquito\" does not fit its box even at min-font-size; it is "
                        "printed at that size and the box grows",
                        "9 this <text> covers part of the <text> at line 7"));
}

TEST(TemplateCheck, ABrokenTemplateAndACleanOne) {
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/t.xml";
  const Template rota = parseTemplate(R"(<report name="Report2">
  <dataview name="DataView1" connection="cfdRvDataSetConn40"/>
  <dataview name="Deducciones" connection="nomDeduccionesConn40"/>
  <page name="MainPage">
    <block><text x="0" w="50" name="QRCode">{Serie}{Folio}</text></block>
    <band dataview="DataView1"><row><text x="0" w="50">{col:Importe} {col:ValorUnitari}</text></row></band>
  </page>
</report>)", path);
  // nullptr means no set values are known. DataView1's connection differs from a listed name only
  // in letter case and is not reported, while Deducciones differs by a letter and is. The findings
  // come in line order.
  EXPECT_THAT(lines(checkTemplate(rota, todos(), nullptr, {}, todos())),
              ::testing::ElementsAre(
                  "3: error: the data view \"Deducciones\" connects to \"nomDeduccionesConn40\", which is no row "
                  "source of the program (they are cfdRvDatasetConn40, nomPercepcionesConn40, nomDeducionesConn40, "
                  "nomIncapacidadesConn40, nomOtrosPagosConn40, RDPConn20, ImpuestosConn, PagosConn, ComplementosConn, cfdRvDatasetConn33, nomPercepcionesConn33, "
                  "nomDeducionesConn33, nomIncapacidadesConn33, nomOtrosPagosConn33, RDPConn, cfdRvDatasetConn, "
                  "nomPercepcionesConn, nomDeducionesConn, nomIncapacidadesConn, nomOtrosPagosConn)",
                  "5: error: \"QRCode\" is a <text>, but the program sets a picture on Report2.MainPage.QRCode: "
                  "the run stops with an \"Invalid type\" error",
                  "6: error: {col:ValorUnitari} is not a column of the rows of data view \"DataView1\" "
                  "(ClaveProdServ, NoIdentificacion, Cantidad, ClaveUnidad, Unidad, Descripcion, ValorUnitario, "
                  "Importe, Descuento, ObjetoImp, Detalle, cantidad, unidad, noIdentificacion, descripcion, valorunitario, "
                  "importe); it prints blank (did you mean {ValorUnitario}?)"));

  // The same names for one generation, with what the document's run set: a name of the
  // generic addenda is no error.
  const Template limpia = parseTemplate(R"(<report name="Report2">
  <dataview name="DataView1" connection="cfdRvDataSetConn40"/>
  <dataview name="Deducciones" connection="nomDeducionesConn40"/>
  <page name="MainPage">
    <block><image name="QRCode" x="0" w="30" h="30"/><text x="40" w="50">{Serie}{Folio} {Referencia}</text></block>
    <band dataview="Deducciones"><row><text x="0" w="50">{Concepto} {Importe}</text></row></band>
  </page>
</report>)", path);
  // Referencia is no contract name, but because the run set it, using it is no error.
  QHash<QString, QString> set{{"Referencia", "OC-17"}};
  // Only the CFDI 4.0 contract is checked here, so every note carries the "CFDI 4.0:" prefix.
  const std::vector<Finding> f = checkTemplate(limpia, todos(), &set, {}, {&ContratoDe(Generacion::CFDI40)});
  EXPECT_THAT(lines(f), ::testing::IsEmpty());
  // What it leaves out is told as notes: a whole group in one line, a partial one by name.
  std::vector<std::string> notes;
  // lines(f) was empty, so every finding collected here is a note.
  for (const Finding& n : f) notes.push_back(n.text);
  EXPECT_THAT(notes, ::testing::Contains("CFDI 4.0: none of the 40 payroll parameters is shown (TipoComprobante, "
                                         "TipoNomina, FechaPago, FechaInicialPago, FechaFinalPago, NumDiasPagados, "
                                         "TotalPercepciones, TotalDeducciones, TotalotrosPagos, nomEmisorCURP, "
                                         "RegistroPatronal, RFCPatronOrigen, OrigenRecurso, MontoRecursoPropio, "
                                         "nomReceptorCURP, NumSeguridadSocial, FechaInicioRelLaboral, Antigedad, "
                                         "TipoContrato, Sindicalizado, TipoJornada, TipoRegimen, NumEmpleado, "
                                         "Departamento, Puesto, RiesgoPuesto, PeriodicidadPago, Banco, "
                                         "CuentaBancaria, SalarioBaseCotApor, SalarioDiarioIntegrado, ClaveEntFed, "
                                         "NominaVersion, TotalSueldos, TotalSeparacionIndemnizacion, "
                                         "TotalJubilacionPensionRetiro, TotalGravado, TotalExento, TotalOtrasDeducciones, "
                                         "DeduccionesImpuestosRetenidos)"));
  // A group shown in part lists only the names that are missing.
  EXPECT_THAT(notes, ::testing::Contains(HasSubstr("CFDI 4.0: header parameters not shown: Version, Fecha,")));
  EXPECT_THAT(notes, ::testing::Contains("CFDI 4.0: the template has no page Report2.CartaPorte"));
  EXPECT_THAT(notes, ::testing::Contains("CFDI 4.0: no image Bitmap1 on Report2.MainPage"));
  EXPECT_THAT(notes, ::testing::Contains("CFDI 4.0: the rows of nomPercepcionesConn40 are not printed"));
  // The Deducciones band prints the rows of nomDeducionesConn40, so no note mentions that source,
  // while nomPercepcionesConn40 gets the "not printed" note.
  EXPECT_THAT(notes, ::testing::Not(::testing::Contains(HasSubstr("nomDeducionesConn40"))));
}

}  // namespace
}  // namespace tz::engine::test
