/*
 * Tests the complement bindings. Each binding object starts out holding the empty root element of
 * its kind and reads attributes and repeated children through the accessor tree returned by
 * `Datos()`. It loads a new text through its `Set...` method, which checks the root's local name
 * and, for most kinds, its namespace. A load that fails raises `Failure`, and the object keeps
 * what it held before. Fixtures are read from the binding test-data folder, and the `failure`
 * helper turns a raised `Failure` into its message so the cases can match fragments of it.
 */
#include "binding/complementos.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace {

using tz::xml::Failure;

// Reads the fixture as raw bytes. A missing file gives an empty string, which a later bind rejects
// rather than this helper.
std::string fixture(const char* name) {
  std::ifstream in(std::string(TEZMORA_TEST_DATA "/binding/") + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text of `f` raised as a Failure, or "" when it raises nothing.
std::string failure(const std::function<void()>& f) {
  // Only `Failure` is caught; any other exception escapes and fails the test on its own.
  try {
    f();
  } catch (const Failure& e) {
    return e.what();
  }
  return "";
}

// Shared prefix of every expected namespace URI; each case appends its own path.
const std::string kSat = "http://www.sat.gob.mx";

TEST(ComplementosVacios, EveryObjectStartsWithTheEmptyComplementOfItsKind) {
  // The donee's default legend comes from the library constant, so the expected XML follows that
  // constant rather than repeating its text.
  const std::string donat = std::string(tz::kLeyendaDonatarias);
  const struct {
    const char* kind;
    std::string xml;
    std::string expected;
  } cases[] = {
      {"stamp 1.0", tz::TTimbre().XMLDoc().XML(),
       R"(<tfd:TimbreFiscalDigital xmlns:tfd=")" + kSat + R"(/TimbreFiscalDigital" version="1.0"/>)"},
      {"stamp 1.1", tz::TTimbre11().XMLDoc().XML(),
       R"(<tfd:TimbreFiscalDigital xmlns:tfd=")" + kSat + R"(/TimbreFiscalDigital" Version="1.1"/>)"},
      {"payroll", tz::TNomina().XMLDoc().XML(),
       R"(<nomina12:Nomina xmlns:nomina12=")" + kSat + R"(/nomina12" Version="1.2"/>)"},
      {"payments 1.0", tz::TRecepcionDePagos10().XMLDoc().XML(),
       R"(<pago10:Pagos xmlns:pago10=")" + kSat + R"(/Pagos" Version="1.0"/>)"},
      {"payments 2.0", tz::TRecepcionDePagos20().XMLDoc().XML(),
       R"(<pago20:Pagos xmlns:pago20=")" + kSat + R"(/Pagos20" Version="2.0"/>)"},
      {"carta porte", tz::TCartaPorte().XMLDoc().XML(),
       R"(<cartaporte30:CartaPorte xmlns:cartaporte30=")" + kSat + R"(/CartaPorte30" Version="3.0"/>)"},
      {"foreign trade 1.0", tz::TComercioExterior10().XMLDoc().XML(),
       R"(<cce:ComercioExterior xmlns:cce=")" + kSat + R"(/ComercioExterior" Version="1.0"/>)"},
      {"foreign trade 1.1", tz::TComercioExterior11().XMLDoc().XML(),
       R"(<cce11:ComercioExterior xmlns:cce11=")" + kSat + R"(/ComercioExterior11" Version="1.1"/>)"},
      {"local taxes", tz::TImpuestoLocal().XMLDoc().XML(),
       R"(<implocal:ImpuestosLocales xmlns:implocal=")" + kSat + R"(/implocal" version="1.0"/>)"},
      {"donees", tz::TDonatarias().XMLDoc().XML(),
       R"(<donat:Donatarias xmlns:donat=")" + kSat + R"(/donat" version="1.1" leyenda=")" + donat + R"("/>)"},
      {"foreign currency", tz::TDivisas().XMLDoc().XML(),
       R"(<divisas:Divisas xmlns:divisas=")" + kSat + R"(/divisas" version="1.0"/>)"},
      {"fiscal legends", tz::TLeyendasFiscales().XMLDoc().XML(),
       R"(<leyendasFisc:LeyendasFiscales xmlns:leyendasFisc=")" + kSat + R"(/leyendasFiscales" version="1.0"/>)"},
      {"certification providers", tz::TPSGECFD().XMLDoc().XML(),
       R"(<psgecfd:PrestadoresDeServiciosDeCFD xmlns:psgecfd=")" + kSat + R"(/psgecfd"/>)"},
      {"used vehicle", tz::TVehiculoUsado().XMLDoc().XML(),
       R"(<vehiculousado:VehiculoUsado xmlns:vehiculousado=")" + kSat + R"(/vehiculousado" Version="1.0"/>)"},
      {"educational", tz::TIedu().XMLDoc().XML(), R"(<iedu:instEducativas xmlns:iedu=")" + kSat + R"(/iedu"/>)"},
      {"vehicle sale", tz::TVentaVehiculos().XMLDoc().XML(),
       R"(<ventavehiculos:VentaVehiculos xmlns:ventavehiculos=")" + kSat + R"(/ventavehiculos" version="1.1"/>)"},
      {"IEPS credit", tz::TAcreditamientoIEPS().XMLDoc().XML(),
       R"(<aieps:acreditamientoIEPS xmlns:aieps=")" + kSat + R"(/acreditamiento"/>)"},
      {"retail", tz::TDetallista().XMLDoc().XML(),
       R"(<detallista:detallista xmlns:detallista=")" + kSat + R"(/detallista"/>)"},
      {"notaries", tz::TNotarios().XMLDoc().XML(),
       R"(<notariospublicos:NotariosPublicos xmlns:notariospublicos=")" + kSat + R"(/notariospublicos" Version="1.0"/>)"},
      {"partial construction", tz::TSPC().XMLDoc().XML(),
       R"(<servicioparcial:parcialesconstruccion xmlns:servicioparcial=")" + kSat +
           R"(/servicioparcialconstruccion" Version="1.0"/>)"},
      {"fiscal register", tz::TCFDIRegistroFiscal().XMLDoc().XML(),
       R"(<registrofiscal:CFDIRegistroFiscal xmlns:registrofiscal=")" + kSat + R"(/registrofiscal" Version="1.0"/>)"},
      {"airlines", tz::TAerolineas().XMLDoc().XML(),
       R"(<aerolineas:Aerolineas xmlns:aerolineas=")" + kSat + R"(/aerolineas" Version="1.0"/>)"},
      {"electoral", tz::TINE().XMLDoc().XML(), R"(<ine:INE xmlns:ine=")" + kSat + R"(/ine" Version="1.1"/>)"},
      {"coordinated member", tz::TPFIC().XMLDoc().XML(),
       R"(<pfic:PFintegranteCoordinado xmlns:pfic=")" + kSat + R"(/pfic" version="1.0"/>)"},
      {"third parties", tz::TPorCuentaDeTerceros().XMLDoc().XML(),
       R"(<terceros:PorCuentadeTerceros xmlns:terceros=")" + kSat + R"(/terceros"/>)"},
  };
  // The serialized text is compared whole, so prefix, namespace declaration, attribute spelling
  // and the self-closing form all count. Some roots write `version`, others `Version`, and some
  // write neither.
  for (const auto& c : cases) EXPECT_EQ(c.xml, c.expected) << c.kind;
}

TEST(ComplementosVacios, ReadersOfTheEmptyComplementReturnEmptyValues) {
  tz::TNomina nomina;
  EXPECT_EQ(nomina.Datos().Version(), "1.2");
  // Attributes and elements that are absent read as empty strings or zero counts; reading the
  // empty complement raises nothing.
  EXPECT_EQ(nomina.Datos().TipoNomina(), "");
  EXPECT_EQ(nomina.Datos().Percepciones().TotalSueldos(), "");
  EXPECT_EQ(nomina.Datos().Percepciones().Percepcion().Count(), 0);
  EXPECT_EQ(nomina.Datos().Deducciones().Count(), 0);
  // Version and version: the two stamps spell it differently.
  EXPECT_EQ(tz::TTimbre().Datos().version(), "1.0");
  // The two stamp objects expose the version through differently cased accessors, matching the
  // attribute each one serializes.
  EXPECT_EQ(tz::TTimbre11().Datos().Version(), "1.1");
  // The donee complement reads back the default legend it was created with.
  EXPECT_EQ(tz::TDonatarias().Datos().leyenda(), tz::kLeyendaDonatarias);
  EXPECT_EQ(tz::TRecepcionDePagos20().Datos().Pago().Count(), 0);
  EXPECT_EQ(tz::TCartaPorte().Datos().Ubicaciones().Count(), 0);
}

TEST(ComplementosCarga, StampTextFromADocumentReadsThroughTheObject) {
  tz::TTimbre11 timbre;
  timbre.SetTimbre(R"(<tfd:TimbreFiscalDigital xmlns:tfd="http://www.sat.gob.mx/TimbreFiscalDigital" )"
                   R"(Version="1.1" UUID="6F2A9C1E-4B7D-4E21-9A3F-0C5D8B7E1A24" FechaTimbrado="2024-05-02T09:16:41" )"
                   R"(RfcProvCertif="SPR190613I52" SelloCFD="abc=" NoCertificadoSAT="30001000000500003456" SelloSAT="xyz="/>)");
  // All reads below come from this one accessor, taken after the load.
  const auto d = timbre.Datos();
  EXPECT_EQ(d.UUID(), "6F2A9C1E-4B7D-4E21-9A3F-0C5D8B7E1A24");
  EXPECT_EQ(d.FechaTimbrado(), "2024-05-02T09:16:41");
  EXPECT_EQ(d.RfcProvCertif(), "SPR190613I52");
  EXPECT_EQ(d.SelloCFD(), "abc=");
  EXPECT_EQ(d.NoCertificadoSAT(), "30001000000500003456");
  EXPECT_EQ(d.SelloSAT(), "xyz=");
  // The loaded text has no `Leyenda` attribute, so it reads as empty.
  EXPECT_EQ(d.Leyenda(), "");

  // Loading again keeps only the last text; ClearData goes back to the empty stamp.
  timbre.SetTimbre(R"(<tfd:TimbreFiscalDigital xmlns:tfd="http://www.sat.gob.mx/TimbreFiscalDigital" Version="1.1" UUID="B"/>)");
  EXPECT_EQ(timbre.Datos().UUID(), "B");
  // Empty after the second load, although the first load set it, so loads replace the text and
  // never merge into it.
  EXPECT_EQ(timbre.Datos().SelloSAT(), "");
  timbre.ClearData();
  EXPECT_EQ(timbre.Datos().UUID(), "");
  // Clearing returns to the empty 1.1 stamp: data attributes go, but the version the empty stamp
  // carries stays.
  EXPECT_EQ(timbre.Datos().Version(), "1.1");
}

TEST(ComplementosCarga, NamespaceFreeBindingsTakeTheRootInAnyNamespaceOrNone) {
  // The same root is given with its usual prefix, with a prefix bound to an unrelated namespace,
  // and with no namespace at all; every form must bind.
  for (const char* text : {
           R"(<psgecfd:PrestadoresDeServiciosDeCFD xmlns:psgecfd="http://www.sat.gob.mx/psgecfd" nombre="P" noAutorizacion="57"/>)",
           R"(<x:PrestadoresDeServiciosDeCFD xmlns:x="urn:otro" nombre="P" noAutorizacion="57"/>)",
           R"(<PrestadoresDeServiciosDeCFD nombre="P" noAutorizacion="57"/>)",
       }) {
    tz::TPSGECFD p;
    ASSERT_NO_THROW(p.Setpsgecfd(text)) << text;
    EXPECT_EQ(p.Datos().nombre(), "P");
    // This accessor converts the attribute to an integer, so "57" reads as 57.
    EXPECT_EQ(p.Datos().noAutorizacion(), 57);
  }
  tz::TImpuestoLocal imp;
  // A default namespace of any value is also accepted for this kind.
  EXPECT_NO_THROW(imp.SetImpLocal(R"(<ImpuestosLocales xmlns="urn:cualquiera" version="1.0" TotaldeTraslados="3.00"/>)"));
  EXPECT_EQ(imp.Datos().TotaldeTraslados(), "3.00");
  tz::TDonatarias donat;
  // A loaded legend replaces the default one.
  EXPECT_NO_THROW(donat.SetDonatarias(R"(<Donatarias version="1.1" noAutorizacion="12" leyenda="Otra"/>)"));
  EXPECT_EQ(donat.Datos().leyenda(), "Otra");
  // But the local name must be the root's.
  EXPECT_NE(failure([&] { donat.SetDonatarias("<Donataria/>"); }), "");
}

TEST(ComplementosCarga, AnEmptyIntegerAttributeIsAFailure) {
  tz::TPSGECFD p;
  // Unlike string accessors, an integer read on a missing attribute raises a failure whose message
  // names the attribute.
  EXPECT_NE(failure([&] { p.Datos().noAutorizacion(); }).find("noAutorizacion"), std::string::npos);
  p.Setpsgecfd(R"(<PrestadoresDeServiciosDeCFD noAutorizacion=""/>)");
  // An attribute that is present but empty fails as well.
  EXPECT_NE(failure([&] { p.Datos().noAutorizacion(); }), "");
}

TEST(ComplementosCarga, ATextThatCannotBeReadFailsAndKeepsThePreviousComplement) {
  tz::TRecepcionDePagos20 pagos;
  // The three-payment fixture is the baseline that every failing case below must leave intact.
  pagos.SetRecepcionDePagos(fixture("pagos20_tres.xml"));
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> message;
  } cases[] = {
      {"payments 1.0 into the 2.0 object",
       R"(<pago10:Pagos xmlns:pago10="http://www.sat.gob.mx/Pagos" Version="1.0"><pago10:Pago Monto="1"/></pago10:Pagos>)",
       {"complement pago20:Pagos", "http://www.sat.gob.mx/Pagos\"", "http://www.sat.gob.mx/Pagos20"}},
      {"not well-formed", R"(<pago20:Pagos xmlns:pago20="http://www.sat.gob.mx/Pagos20"><pago20:Pago></pago20:Pagos>)",
       {"complement pago20:Pagos", "not well-formed XML at line 1"}},
      {"undeclared prefix", R"(<pago20:Pagos Version="2.0"/>)", {"undeclared prefix \"pago20\""}},
      {"empty text", "", {"no root element"}},
  };
  // Each case checks every fragment. For the 1.0 text, the fragment ending in a quote matches only
  // the namespace that was found, because the expected 2.0 namespace starts with the same
  // characters.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string message = failure([&] { pagos.SetRecepcionDePagos(c.text); });
    for (const auto& m : c.message) EXPECT_NE(message.find(m), std::string::npos) << message;
    // What was read before is still there, in full.
    EXPECT_EQ(pagos.Datos().Pago().Count(), 3);
    EXPECT_EQ(pagos.Datos().Totales().MontoTotalPagos(), "1750.00");
  }
}

TEST(ComplementosCarga, PaymentsCountTheirOwnRelatedDocuments) {
  tz::TRecepcionDePagos20 pagos;
  pagos.SetRecepcionDePagos(fixture("pagos20_tres.xml"));
  const auto d = pagos.Datos();
  ASSERT_EQ(d.Pago().Count(), 3);
  // Counts of 2, 0 and 1 show that each payment counts only its own related documents, not every
  // one in the complement.
  EXPECT_EQ(d.Pago()[0].DoctoRelacionado().Count(), 2);
  EXPECT_EQ(d.Pago()[1].DoctoRelacionado().Count(), 0);
  EXPECT_EQ(d.Pago()[2].DoctoRelacionado().Count(), 1);
  EXPECT_EQ(d.Pago()[2].DoctoRelacionado()[0].ImpSaldoInsoluto(), "400.00");
  EXPECT_EQ(d.Pago()[0].DoctoRelacionado()[1].Folio(), "2");
  // Repeated elements are reached both by `[]` and by an indexed accessor call; both forms are
  // used in this test.
  const auto traslado = d.Pago()[0].DoctoRelacionado()[0].ImpuestosDR().TrasladosDR().TrasladoDR(0);
  EXPECT_EQ(traslado.ImporteDR(), "82.76");
  EXPECT_EQ(d.Pago()[0].ImpuestosP()[0].TrasladosP()[0].BaseP(), "517.24");
  // A payment without taxes reads a count of zero instead of failing.
  EXPECT_EQ(d.Pago()[1].ImpuestosP().Count(), 0);
}

TEST(ComplementosCarga, PayrollReadsEveryRepeatedElement) {
  tz::TNomina nomina;
  nomina.SetNomina(fixture("nomina12.xml"));
  const auto n = nomina.Datos();
  EXPECT_EQ(n.TotalOtrosPagos(), "0.01");
  EXPECT_EQ(n.Emisor().EntidadSNCF().OrigenRecurso(), "IP");
  EXPECT_EQ(n.Receptor().Antiguedad(), "P201W");  // Antigüedad
  ASSERT_EQ(n.Receptor().Count(), 2);
  EXPECT_EQ(n.Receptor().SubContratacion(1).PorcentajeTiempo(), "40");
  ASSERT_EQ(n.Percepciones().Percepcion().Count(), 2);
  const auto extra = n.Percepciones().Percepcion()[1].HorasExtra();
  // The second perception has two overtime entries while the first has none, so the counts are per
  // parent.
  ASSERT_EQ(extra.Count(), 2);
  EXPECT_EQ(extra[1].TipoHoras(), "Triples");
  EXPECT_EQ(extra[1].HorasExtra_(), "2");
  EXPECT_EQ(n.Percepciones().Percepcion()[0].HorasExtra().Count(), 0);
  EXPECT_EQ(n.Deducciones().Count(), 2);
  EXPECT_EQ(n.Deducciones()[0].Importe(), "1000.00");
  EXPECT_EQ(n.OtrosPagos()[0].SubsidioAlEmpleo().SubsidioCausado(), "0.01");
  EXPECT_EQ(n.Incapacidades()[0].DiasIncapacidad(), "3");
  // An optional element missing from the fixture reads its attributes as empty.
  EXPECT_EQ(n.Percepciones().SeparacionIndemnizacion().NumAniosServicio(), "");
}

TEST(CartaPorte, OneObjectTakesVersions20To31AndReadsThemAlike) {
  const struct {
    const char* ns;
    const char* version;
  } cases[] = {{"CartaPorte20", "2.0"}, {"CartaPorte30", "3.0"}, {"CartaPorte31", "3.1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ns);
    // The prefix is "cp" plus the first character of the version, so 3.0 and 3.1 both use "cp3".
    // Only the namespace decides whether the text binds.
    const std::string p = std::string("cp") + c.version[0];
    tz::TCartaPorte cp;
    cp.SetCartaPorte("<" + p + ":CartaPorte xmlns:" + p + "=\"http://www.sat.gob.mx/" + c.ns + "\" Version=\"" +
                     c.version + "\" TranspInternac=\"No\"><" + p + ":Ubicaciones><" + p +
                     ":Ubicacion TipoUbicacion=\"Origen\"><" + p + ":Domicilio Estado=\"NLE\"/></" + p +
                     ":Ubicacion><" + p + ":Ubicacion TipoUbicacion=\"Destino\"/></" + p + ":Ubicaciones></" + p +
                     ":CartaPorte>");
    EXPECT_EQ(cp.Datos().Version(), c.version);
    // `Espacio` reports the namespace of the text actually loaded, not a fixed one.
    EXPECT_EQ(cp.Espacio(), "http://www.sat.gob.mx/" + std::string(c.ns));
    ASSERT_EQ(cp.Datos().Ubicaciones().Count(), 2);
    EXPECT_EQ(cp.Datos().Ubicaciones()[0].Domicilio().Estado(), "NLE");
    EXPECT_EQ(cp.Datos().Ubicaciones()[1].TipoUbicacion(), "Destino");
    EXPECT_EQ(cp.Datos().IdCCP(), "");  // 3.0 and later only
  }
}

TEST(CartaPorte, Version31ReadsItsCustomsRegimesThroughDatos31) {
  tz::TCartaPorte cp;
  cp.SetCartaPorte(R"(<cartaporte31:CartaPorte xmlns:cartaporte31="http://www.sat.gob.mx/CartaPorte31" Version="3.1" IdCCP="CCC">)"
                   R"(<cartaporte31:RegimenesAduaneros><cartaporte31:RegimenAduaneroCCP RegimenAduanero="IMD"/>)"
                   R"(<cartaporte31:RegimenAduaneroCCP RegimenAduanero="EXD"/></cartaporte31:RegimenesAduaneros>)"
                   R"(<cartaporte31:Mercancias><cartaporte31:TransporteMaritimo><cartaporte31:Contenedor TipoContenedor="CM001">)"
                   R"(<cartaporte31:RemolquesCCP><cartaporte31:RemolqueCCP PlacaCCP="ABC123"/></cartaporte31:RemolquesCCP>)"
                   R"(</cartaporte31:Contenedor></cartaporte31:TransporteMaritimo></cartaporte31:Mercancias></cartaporte31:CartaPorte>)");
  EXPECT_EQ(cp.Datos().IdCCP(), "CCC");
  // The general accessor reads this attribute as empty here. The 3.1 customs regimes are read
  // through `Datos31` below.
  EXPECT_EQ(cp.Datos().RegimenAduanero(), "");
  const auto d31 = cp.Datos31();
  ASSERT_EQ(d31.RegimenesAduaneros().Count(), 2);
  EXPECT_EQ(d31.RegimenesAduaneros()[1].RegimenAduanero(), "EXD");
  // Nested repeated elements are indexed at each level: the first container, then its first
  // trailer.
  const auto contenedor = d31.Mercancias().TransporteMaritimo().Contenedor()[0];
  EXPECT_EQ(contenedor.TipoContenedor(), "CM001");
  EXPECT_EQ(contenedor.RemolquesCCP()[0].PlacaCCP(), "ABC123");
}

TEST(CartaPorte, OtherVersionsAndOtherRootsFailAtTheBind) {
  tz::TCartaPorte cp;
  for (const char* text : {
           R"(<cartaporte:CartaPorte xmlns:cartaporte="http://www.sat.gob.mx/cartaporte" Version="1.0"/>)",
           R"(<cp:CartaPorte xmlns:cp="http://www.sat.gob.mx/CartaPorte40" Version="4.0"/>)",
           R"(<cp:Mercancias xmlns:cp="http://www.sat.gob.mx/CartaPorte30"/>)",
           R"(<CartaPorte Version="3.0"/>)",
       }) {
    // Each rejected text fails with a message that names the expected root and mentions the 3.1
    // namespace. This holds for an older or newer version, for a different root, and for a root
    // without a namespace.
    const std::string message = failure([&] { cp.SetCartaPorte(text); });
    EXPECT_NE(message.find("complement cartaporte30:CartaPorte"), std::string::npos) << message;
    EXPECT_NE(message.find("CartaPorte31"), std::string::npos) << message;
    // The object never bound any of these texts, so it still reads as the empty 3.0 complement.
    EXPECT_EQ(cp.Datos().Version(), "3.0");  // the empty complement stays
  }
}

}  // namespace
