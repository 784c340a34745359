// Complement detection of the document classes: which complements a document carries, and the
// complement objects filled on the way.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "cfd/cfd.h"
#include "cfd/cfd33.h"
#include "cfd/cfd40.h"
#include "documentos_de_prueba.h"
#include "test_files.h"

namespace {

using tz::TCFD;
using tz::TCFD33;
using tz::TCFD40;
using prueba::Cfdi32;
using prueba::Cfdi33;
using prueba::Cfdi40;

template <class Doc>
void Carga(Doc& doc, const std::string& xml) {
  // On failure, ASSERT returns only from this helper. The caller goes on with the unloaded
  // document.
  ASSERT_TRUE(doc.LoadFromString(xml)) << doc.LastError();
}

// The sample file carries one of each complement. Each question is followed by one read through
// its filled object.
TEST(Deteccion, EveryComplementOfA40DocumentIsFoundAndReadThroughItsObject) {
  TCFD40 doc;
  ASSERT_TRUE(doc.LoadFromFile(TEZMORA_TEST_DATA "/cfd/cfdi40_complementos.xml")) << doc.LastError();
  const std::string antes = doc.XMLDoc().XML();

  EXPECT_TRUE(doc.TienePSGECFD());
  EXPECT_EQ(doc.PSGECFD.Datos().nombre(), "Proveedor");
  EXPECT_TRUE(doc.TieneDetallista());
  EXPECT_EQ(doc.Detallista.Datos().documentStatus(), "ORIGINAL");
  EXPECT_TRUE(doc.TieneImpLocal());
  // Index 0 is the first local transferred tax.
  EXPECT_EQ(doc.ImpuestoLocal.Datos().TrasladosLocales()[0].ImpLocTrasladado(), "ISH");
  EXPECT_TRUE(doc.TieneDonatarias());
  EXPECT_EQ(doc.Donatarias.Datos().leyenda(), "Donativo");
  EXPECT_TRUE(doc.TieneDivisas());
  EXPECT_EQ(doc.Divisas.Datos().tipoOperacion(), "compra");
  EXPECT_TRUE(doc.TieneLeyendasFiscales());
  EXPECT_EQ(doc.LeyendasFiscales.Datos().Count(), 2);
  // Indexes start at 0, so Leyenda(1) is the second of the two legends.
  EXPECT_EQ(doc.LeyendasFiscales.Datos().Leyenda(1).textoLeyenda(), "Leyenda dos");
  EXPECT_TRUE(doc.TieneNomina());
  EXPECT_EQ(doc.Nomina.Datos().TotalPercepciones(), "100.00");
  EXPECT_TRUE(doc.TieneRecepcionDePagos());
  EXPECT_EQ(doc.RecepcionDePagos.Datos().Pago()[0].Monto(), "116.00");
  EXPECT_TRUE(doc.TieneNotarios());
  // Only detection is checked for this complement, not a field of its object.
  EXPECT_TRUE(doc.TieneCartaPorte());
  EXPECT_EQ(doc.CartaPorte.Datos().IdCCP(), "CCC");
  EXPECT_TRUE(doc.TieneSPC());
  EXPECT_EQ(doc.SPC.Datos().NumPerLicoAut(), "LIC-1");
  EXPECT_TRUE(doc.TienePFIC());
  EXPECT_EQ(doc.PFIC.Datos().Placa(), "ABC1234");
  EXPECT_TRUE(doc.TieneAerolineas());
  EXPECT_EQ(doc.Aerolineas.Datos().TUA(), "10.00");
  EXPECT_TRUE(doc.TieneVehiculoUsado());
  EXPECT_EQ(doc.VehiculoUsado.Datos().Count(), 1);
  EXPECT_EQ(doc.VehiculoUsado.Datos().InformacionAduanera(0).aduana(), "Nuevo Laredo");
  EXPECT_TRUE(doc.TieneComercioExterior());
  EXPECT_EQ(doc.ComercioExterior.Datos().TipoOperacion(), "2");
  EXPECT_TRUE(doc.TieneINE());
  EXPECT_EQ(doc.INE.Datos().TipoProceso(), "Ordinario");
  EXPECT_TRUE(doc.TieneCFDIRegistroFiscal());
  EXPECT_EQ(doc.CFDIRegistroFiscal.Datos().Folio(), "F-9");
  EXPECT_TRUE(doc.TieneTimbre());
  EXPECT_EQ(doc.Timbre.Datos().UUID(), "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE");
  EXPECT_TRUE(doc.TieneAddenda());

  // Compared with the text saved before the first question.
  EXPECT_EQ(doc.XMLDoc().XML(), antes);  // reading the objects never touches the document
}

struct Caso {
  // The question is held in a function so that each case builds and loads its own document only
  // when the loop runs it.
  const char* que;
  std::function<bool()> pregunta;
  bool esperado;
};

template <class Doc, class Tiene>
std::function<bool()> Pregunta(std::string xml, Tiene tiene) {
  // The xml and the member pointer are captured by value, so every call loads a fresh Doc and no
  // case sees another's state. A load failure is reported, but the question is still asked.
  return [xml, tiene] {
    Doc doc;
    EXPECT_TRUE(doc.LoadFromString(xml)) << doc.LastError();
    return (doc.*tiene)();
  };
}

TEST(Deteccion, AComplementIsRecognisedByItsQualifiedNameAsWritten) {
  const std::string nomina12 = R"(<nomina12:Nomina Version="1.2"/>)";
  const std::string nom = R"(<nom:Nomina Version="1.2"/>)";
  const std::string cce = R"(<cce:ComercioExterior Version="1.0"/>)";
  const std::string cce11 = R"(<cce11:ComercioExterior Version="1.1"/>)";
  // Detection goes by prefix as written: "nom:Nomina" is missed even though a stamp beside it is
  // found. Each class searches only its era's prefixes, so pago10 fits 3.3 only, cce fits 3.2 only
  // and cce11 fits 3.3.
  const Caso casos[] = {
      {"4.0 payroll", Pregunta<TCFD40>(Cfdi40(nomina12), &TCFD40::TieneNomina), true},
      {"payroll 1.2 under another prefix", Pregunta<TCFD40>(Cfdi40(nom + prueba::Timbre11("U")), &TCFD40::TieneNomina), false},
      {"...beside a stamp that is found", Pregunta<TCFD40>(Cfdi40(nom + prueba::Timbre11("U")), &TCFD40::TieneTimbre), true},
      {"4.0 with 3.3-era payments", Pregunta<TCFD40>(Cfdi40(R"(<pago10:Pagos Version="1.0"/>)"), &TCFD40::TieneRecepcionDePagos), false},
      {"3.3 with 3.3-era payments", Pregunta<TCFD33>(Cfdi33(R"(<pago10:Pagos Version="1.0"/>)"), &TCFD33::TieneRecepcionDePagos), true},
      {"3.3 with 4.0-era payments", Pregunta<TCFD33>(Cfdi33(R"(<pago20:Pagos Version="2.0"/>)"), &TCFD33::TieneRecepcionDePagos), false},
      {"3.2 with foreign trade 1.1", Pregunta<TCFD>(Cfdi32(cce11), &TCFD::TieneComercioExterior), false},
      {"3.2 with foreign trade 1.0", Pregunta<TCFD>(Cfdi32(cce), &TCFD::TieneComercioExterior), true},
      {"3.3 with foreign trade 1.0", Pregunta<TCFD33>(Cfdi33(cce), &TCFD33::TieneComercioExterior), false},
      {"3.3 with foreign trade 1.1", Pregunta<TCFD33>(Cfdi33(cce11), &TCFD33::TieneComercioExterior), true},
      {"3.2 payroll 1.2", Pregunta<TCFD>(Cfdi32(nomina12), &TCFD::TieneNomina), true},
      // The qualified name needs only contain the searched one.
      {"stamp under a longer prefix",
       Pregunta<TCFD40>(Cfdi40(R"(<xtfd:TimbreFiscalDigital xmlns:xtfd="http://www.sat.gob.mx/TimbreFiscalDigital" Version="1.1"/>)"),
                        &TCFD40::TieneTimbre),
       true},
      {"Complemento outside the document's namespace",
       Pregunta<TCFD40>(Cfdi40(std::nullopt, "<Complemento>" + prueba::Timbre11("U") + "</Complemento>"), &TCFD40::TieneTimbre),
       false},
      {"stamp below another complement, not a child of Complemento",
       Pregunta<TCFD40>(Cfdi40("<nomina12:Nomina>" + prueba::Timbre11("U") + "</nomina12:Nomina>"), &TCFD40::TieneTimbre), false},
  };
  // Each case's own label is printed on a mismatch.
  for (const auto& c : casos) EXPECT_EQ(c.pregunta(), c.esperado) << c.que;
}

TEST(Deteccion, WithTwoStampsTheObjectHoldsTheSecond) {
  TCFD40 doc;
  // The comment node between the stamps is skipped. The later match overwrites the object, so it
  // holds "SEGUNDO".
  Carga(doc, Cfdi40(prueba::Timbre11("PRIMERO") + "<!-- x -->\n" + prueba::Timbre11("SEGUNDO")));
  EXPECT_TRUE(doc.TieneTimbre());
  EXPECT_EQ(doc.Timbre.Datos().UUID(), "SEGUNDO");
}

TEST(Deteccion, WithoutComplementoEverythingIsFalseAndTheDocumentUnchanged) {
  // A generic lambda, so one body checks all three classes. Questions asked only of some classes
  // are checked outside it.
  const auto revisa = [](auto& doc, const std::string& xml) {
    Carga(doc, xml);
    const std::string antes = doc.XMLDoc().XML();
    EXPECT_FALSE(doc.TienePSGECFD());
    EXPECT_FALSE(doc.TieneDetallista());
    EXPECT_FALSE(doc.TieneImpLocal());
    EXPECT_FALSE(doc.TieneDonatarias());
    EXPECT_FALSE(doc.TieneDivisas());
    EXPECT_FALSE(doc.TieneLeyendasFiscales());
    EXPECT_FALSE(doc.TieneNomina());
    EXPECT_FALSE(doc.TieneNotarios());
    EXPECT_FALSE(doc.TieneSPC());
    EXPECT_FALSE(doc.TieneAerolineas());
    EXPECT_FALSE(doc.TieneVehiculoUsado());
    EXPECT_FALSE(doc.TieneComercioExterior());
    EXPECT_FALSE(doc.TieneINE());
    EXPECT_FALSE(doc.TieneCFDIRegistroFiscal());
    EXPECT_FALSE(doc.TieneTimbre());
    EXPECT_FALSE(doc.TieneAddenda());
    EXPECT_EQ(doc.CadenaOriginalTFD(), "");
    // Each question is followed by a comparison with the text before, so a question that added a
    // Complemento would fail here.
    EXPECT_EQ(doc.XMLDoc().XML(), antes);  // no empty Complemento was created, nothing else either
  };
  TCFD40 d40;
  revisa(d40, Cfdi40(std::nullopt));
  EXPECT_FALSE(d40.TieneRecepcionDePagos());
  EXPECT_FALSE(d40.TieneCartaPorte());
  EXPECT_FALSE(d40.TienePFIC());
  TCFD33 d33;
  revisa(d33, Cfdi33(std::nullopt));
  EXPECT_FALSE(d33.TieneRecepcionDePagos());
  EXPECT_FALSE(d33.TieneCartaPorte());
  EXPECT_FALSE(d33.TienePFIC());
  TCFD d32;
  revisa(d32, Cfdi32(std::nullopt));
  // An empty Complemento is no different.
  TCFD40 vacio;
  revisa(vacio, Cfdi40(""));
}

TEST(Deteccion, NotFoundLeavesTheObjectWithWhatItHeld) {
  TCFD40 doc;
  // The object keeps its contents across loads.
  Carga(doc, Cfdi40(prueba::Timbre11("ANTERIOR")));
  ASSERT_TRUE(doc.TieneTimbre());
  // The second load has no stamp.
  Carga(doc, Cfdi40(std::nullopt));
  EXPECT_FALSE(doc.TieneTimbre());
  // A miss does not clear the object, so it still holds the earlier UUID.
  EXPECT_EQ(doc.Timbre.Datos().UUID(), "ANTERIOR");
}

TEST(Deteccion, NothingIsCachedEveryQuestionReadsTheDocumentAgain) {
  TCFD40 doc;
  Carga(doc, Cfdi40(R"(<nomina12:Nomina Version="1.2" TipoNomina="O"/>)"));
  ASSERT_TRUE(doc.TieneNomina());
  doc.Nomina.Datos().TipoNomina("E");  // a change to the object only...
  ASSERT_TRUE(doc.TieneNomina());
  EXPECT_EQ(doc.Nomina.Datos().TipoNomina(), "O");  // ...is replaced by the document's complement
  // A change to the document is seen by the next question.
  doc.Datos().Complemento().dom().remove_child(doc.Datos().Complemento().dom().first_child());
  // The edit bypassed the wrapper, so its cache is invalidated before the question is asked again.
  doc.XMLDoc().InvalidateCache();
  EXPECT_FALSE(doc.TieneNomina());
}

TEST(Deteccion, AddendaCountsOnlyAsAChildOfTheRootInItsNamespace) {
  const std::string addenda = "  <cfdi:Addenda><x:Otra xmlns:x=\"urn:x\"/></cfdi:Addenda>\n";
  // Only an Addenda that is a direct root child in the document's namespace counts. One inside
  // Complemento or in no namespace does not, while CFD 2.2's default namespace does.
  const Caso casos[] = {
      {"4.0 root child", Pregunta<TCFD40>(Cfdi40(std::nullopt, addenda), &TCFD40::TieneAddenda), true},
      {"3.3 root child", Pregunta<TCFD33>(Cfdi33(std::nullopt, addenda), &TCFD33::TieneAddenda), true},
      {"3.2 root child", Pregunta<TCFD>(Cfdi32(std::nullopt, addenda), &TCFD::TieneAddenda), true},
      {"nested in Complemento", Pregunta<TCFD40>(Cfdi40(addenda), &TCFD40::TieneAddenda), false},
      {"in no namespace", Pregunta<TCFD40>(Cfdi40(std::nullopt, "<Addenda/>"), &TCFD40::TieneAddenda), false},
      {"CFD 2.2, default namespace",
       [] {
         TCFD doc;
         EXPECT_TRUE(doc.LoadFromString(R"(<Comprobante xmlns="http://www.sat.gob.mx/cfd/2" version="2.2"><Addenda/></Comprobante>)"))
             << doc.LastError();
         return doc.TieneAddenda();
       },
       true},
  };
  for (const auto& c : casos) EXPECT_EQ(c.pregunta(), c.esperado) << c.que;
  // Asking creates nothing.
  TCFD40 doc;
  Carga(doc, Cfdi40(std::nullopt));
  const std::string antes = doc.XMLDoc().XML();
  EXPECT_FALSE(doc.TieneAddenda());
  EXPECT_EQ(doc.XMLDoc().XML(), antes);
}

TEST(Deteccion, AComplementThatCannotBeReadRaisesNamingItAndChangesNothing) {
  TCFD40 doc;
  // pago20 bound to the 1.0 namespace: the name is searched, the bind fails.
  Carga(doc, Cfdi40(R"(<pago20:Pagos xmlns:pago20="http://www.sat.gob.mx/Pagos" Version="2.0"/>)"));
  const std::string antes = doc.XMLDoc().XML();
  try {
    doc.TieneRecepcionDePagos();
    ADD_FAILURE() << "no failure";
  } catch (const tz::xml::Failure& e) {
    // The failure message must name the complement by its qualified name.
    EXPECT_NE(std::string(e.what()).find("complement pago20:Pagos"), std::string::npos) << e.what();
  }
  // Version and namespace are still those of the empty 2.0 object, so the failed bind left it
  // untouched.
  EXPECT_EQ(doc.RecepcionDePagos.Datos().Version(), "2.0");  // still the empty complement
  EXPECT_EQ(doc.RecepcionDePagos.Datos().NamespaceURI(), "http://www.sat.gob.mx/Pagos20");
  EXPECT_EQ(doc.XMLDoc().XML(), antes);
  // The other questions still answer.
  EXPECT_FALSE(doc.TieneTimbre());
}

TEST(Deteccion, CartaPorteOfEveryVersionADocumentCarries) {
  const std::string ubicaciones = "<{p}:Ubicaciones><{p}:Ubicacion TipoUbicacion=\"Origen\"/></{p}:Ubicaciones>";
  // Builds a Carta Porte under prefix p, with one Ubicacion of type Origen.
  const auto cartaPorte = [&](const std::string& p, const std::string& version) {
    std::string u = ubicaciones;
    // i is uninitialised, but the loop condition assigns it before any use. Every "{p}" is
    // replaced until none is left.
    for (std::size_t i; (i = u.find("{p}")) != std::string::npos;) u.replace(i, 3, p);
    return "<" + p + ":CartaPorte Version=\"" + version + "\" TranspInternac=\"No\">" + u + "</" + p + ":CartaPorte>";
  };
  // A 3.3 document with a Carta Porte 2.0 prints it like any other.
  TCFD33 d33;
  Carga(d33, Cfdi33(cartaPorte("cartaporte20", "2.0") + prueba::Timbre11("U")));
  ASSERT_TRUE(d33.TieneCartaPorte());
  EXPECT_EQ(d33.CartaPorte.Datos().Version(), "2.0");
  EXPECT_EQ(d33.CartaPorte.Datos().Ubicaciones()[0].TipoUbicacion(), "Origen");
  // The first nine characters cover Version, the UUID "U" and the first digit of the stamp date.
  // The Carta Porte does not disturb the stamp string.
  EXPECT_EQ(d33.CadenaOriginalTFD().substr(0, 9), "||1.1|U|2");
  // 3.0 is not a 3.3 complement.
  TCFD33 otro33;
  Carga(otro33, Cfdi33(cartaPorte("cartaporte30", "3.0")));
  EXPECT_FALSE(otro33.TieneCartaPorte());

  // The 4.0 class accepts all three versions, and each object reports the version it was given and
  // reads its one Ubicacion.
  for (const auto& [p, v] : {std::pair<std::string, std::string>{"cartaporte30", "3.0"}, {"cartaporte31", "3.1"}, {"cartaporte20", "2.0"}}) {
    TCFD40 d40;
    Carga(d40, Cfdi40(cartaPorte(p, v)));
    EXPECT_TRUE(d40.TieneCartaPorte()) << p;
    EXPECT_EQ(d40.CartaPorte.Datos().Version(), v);
    EXPECT_EQ(d40.CartaPorte.Datos().Ubicaciones().Count(), 1);
  }
}

TEST(Deteccion, ADocumentThatDidNotLoadCarriesNothing) {
  TCFD40 doc;
  // "<no/>" is not a document the class accepts, so loading returns false.
  EXPECT_FALSE(doc.LoadFromString("<no/>"));
  EXPECT_FALSE(doc.TieneTimbre());
  EXPECT_FALSE(doc.TieneNomina());
  EXPECT_FALSE(doc.TieneAddenda());
  EXPECT_EQ(doc.CadenaOriginalTFD(), "");
  TCFD cfd;
  // A Comprobante without a namespace is also rejected.
  EXPECT_FALSE(cfd.LoadFromString("<Comprobante/>"));
  EXPECT_FALSE(cfd.TieneTimbre());
  // A document never loaded is the empty one: nothing either.
  TCFD33 vacio;
  EXPECT_FALSE(vacio.TieneTimbre());
  EXPECT_FALSE(vacio.TieneAddenda());
}

TEST(Deteccion, CFDInTheDefaultNamespaceFindsItsComplements) {
  TCFD doc;
  // Both the root and Complemento are unprefixed in the CFD 2 default namespace. The tfd prefix is
  // declared on the root for the stamp inside.
  Carga(doc, R"(<Comprobante xmlns="http://www.sat.gob.mx/cfd/2" xmlns:tfd="http://www.sat.gob.mx/TimbreFiscalDigital" )"
             R"(version="2.2"><Complemento>)" + prueba::Timbre10("U22") +
                 R"(<implocal:ImpuestosLocales xmlns:implocal="http://www.sat.gob.mx/implocal" version="1.0"/></Complemento></Comprobante>)");
  EXPECT_TRUE(doc.TieneTimbre());
  EXPECT_TRUE(doc.TieneImpLocal());
  // The filled object holds the UUID of this stamp.
  EXPECT_EQ(doc.Timbre.Datos().UUID(), "U22");
}

}  // namespace
