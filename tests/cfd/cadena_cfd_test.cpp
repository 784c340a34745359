// The CFD original string of 2.0 and 2.2 documents.  The expected strings are written by
// hand, field by field, in the order of the tax authority's stylesheets cadenaoriginal_2_0
// and cadenaoriginal_2_2.
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "binding/xml_node.h"
#include "cfd/cfd.h"
#include "documentos_de_prueba.h"

namespace {

using tz::TCFD;

// Reads a file from the cfd test data directory as raw bytes, so line endings stay as stored. A
// file that cannot be opened yields an empty string, and the load that follows then fails.
std::string Fixture(const std::string& nombre) {
  std::ifstream in(std::string(TEZMORA_TEST_DATA "/cfd/") + nombre, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// `texto` with every `de` replaced by `a`; a `de` that is not there fails the test.
std::string Cambia(std::string texto, const std::vector<std::pair<std::string, std::string>>& cambios) {
  // Each pair replaces only the first occurrence, in list order, so a later pair sees text already
  // changed by earlier ones. The receiver-address case uses two pairs to open and close an XML
  // comment around Domicilio.
  for (const auto& [de, a] : cambios) {
    const std::size_t p = texto.find(de);
    EXPECT_NE(p, std::string::npos) << "not in the text: " << de;
    if (p != std::string::npos) texto.replace(p, de.size(), a);
  }
  return texto;
}

// Each field is preceded by a bar, so an empty field still leaves its place: {"a", "", "b"} gives
// "|a||b". Adding "|" in front and "||" at the end gives the "||2.2|...|224.00||" shape of a whole
// original string.
std::string Une(const std::vector<std::string>& campos) {
  std::string s;
  for (const std::string& c : campos) s.append("|").append(c);
  return s;
}

// cfdv22_completo.xml, field by field in the stylesheet's order; without the closing "||".
const std::string kCampos22 = Une({
    // Comprobante: TipoCambio and Moneda follow NumCtaPago.
    "2.2", "C", "77", "2012-05-01T10:20:30", "12345", "2011", "ingreso", "Parcialidad 1 de 3", "30 días", "1500.00",
    "100.00", "1624.00", "Cheque nominativo", "Querétaro, Querétaro", "4321", "1.00", "MXN", "70", "C",
    "2012-04-02T09:00:00", "4872.00",
    // Emisor, DomicilioFiscal, ExpedidoEn, RegimenFiscal.
    "CBA010203XY1", "Comercializadora del Bajío, S.A. de C.V.", "Av. 5 de Febrero", "1803", "Nave 4",
    "Zona Industrial Benito Juárez", "Querétaro", "Frente a la vía", "Querétaro", "Querétaro", "México", "76120",
    "Blvd. Adolfo López Mateos", "2210", "Centro", "Celaya", "Guanajuato", "México", "38000",
    "Régimen General de Ley Personas Morales",
    // Receptor, Domicilio.
    "PEMJ800101AB2", "Juan Pérez Martínez", "Calle Hidalgo", "45", "Centro", "San Juan del Río", "Querétaro", "México",
    "76800",
    // Conceptos, the first with its customs entry.
    "10", "Pieza", "TOR-38-2", "Tornillo hexagonal", "50.00", "500.00", "10 47 3807 0001234", "2012-03-15",
    "Nuevo Laredo", "1", "Servicio", "Instalación", "1000.00", "1000.00",
    // Impuestos.
    "IVA", "16.00", "224.00", "224.00"});

// Load failures report LastError but do not stop the test; the string is still returned and
// compared.
std::string CadenaDe(const std::string& xml) {
  TCFD doc;
  EXPECT_TRUE(doc.LoadFromString(xml)) << doc.LastError();
  return doc.CadenaOriginal();
}

TEST(CadenaOriginalCFD, Complete22DocumentFollowsTheStylesheet) {
  // The whole 2.2 string is the hand-written field list between the opening "||" and the closing
  // "||".
  EXPECT_EQ(CadenaDe(Fixture("cfdv22_completo.xml")), "|" + kCampos22 + "||");
}

TEST(CadenaOriginalCFD, Complete20DocumentFollowsTheStylesheet) {
  // No metodoDePago in 2.0's string, though the document has one; no ExpedidoEn here.
  EXPECT_EQ(CadenaDe(Fixture("cfdv20_completo.xml")),
            "|" +
                Une({"2.0", "A", "1001", "2009-08-14T16:02:11", "4521", "2008", "ingreso", "Pago en una sola exhibición",
                     "1000.00", "1150.00", "FTU9001013A4", "Ferretería La Tuerca, S.A. de C.V.", "Av. Juárez", "100",
                     "Centro", "Guadalajara", "Guadalajara", "Jalisco", "México", "44100", "XAXX010101000",
                     "Público en general", "Calle 5", "México", "1", "Caja", "Tornillos surtidos", "1000.00",
                     "1000.00", "IVA", "15.00", "150.00", "150.00"}) +
                "||");
}

// Each case edits the fixture and derives its expected string from the complete one with a
// parallel edit. A required field that is removed leaves an empty place ("|ingreso||"), while a
// removed optional NumCtaPago disappears from the string entirely. Whitespace is normalised: "
// Tornillo&#10;hexagonal  de   acero&#9;&#13;&#10;inox " is trimmed and collapsed to "Tornillo
// hexagonal de acero inox". Setting version to 2.0 drops everything from "Cheque nominativo"
// through "4872.00" and the regime.
TEST(CadenaOriginalCFD, ChangesToThe22Document) {
  using Cambios = std::vector<std::pair<std::string, std::string>>;
  // que labels the case through SCOPED_TRACE. documento and cadena are Cambia replacement lists,
  // for the fixture and for the complete string.
  const struct {
    const char* que;
    Cambios documento;  // applied to cfdv22_completo.xml
    Cambios cadena;     // applied to the complete document's string
  } casos[] = {
      {"a required field keeps its place when absent",
       {{R"( formaDePago="Parcialidad 1 de 3")", ""}},
       {{"|ingreso|Parcialidad 1 de 3|", "|ingreso||"}}},
      {"an optional field leaves no trace", {{R"( NumCtaPago="4321")", ""}}, {{"|4321|", "|"}}},
      {"an empty description is an empty field",
       {{R"(descripcion="Instalación")", R"(descripcion="")"}},
       {{"|Servicio|Instalación|", "|Servicio||"}}},
      {"line breaks, tabs and double spaces become single spaces",
       {{R"(descripcion="Tornillo hexagonal")", "descripcion=\" Tornillo&#10;hexagonal  de   acero&#9;&#13;&#10;inox \""}},
       {{"|Tornillo hexagonal|", "|Tornillo hexagonal de acero inox|"}}},
      {"a 2.0 document has none of 2.2's fields",
       {{R"(version="2.2")", R"(version="2.0")"}},
       {{"|2.2|", "|2.0|"},
        {"|Cheque nominativo|Querétaro, Querétaro|4321|1.00|MXN|70|C|2012-04-02T09:00:00|4872.00", ""},
        {"|Régimen General de Ley Personas Morales", ""}}},
      {"every regime, in order",
       {{R"(<RegimenFiscal Regimen="Régimen General de Ley Personas Morales"/>)",
         R"(<RegimenFiscal Regimen="Uno"/><RegimenFiscal Regimen="Dos"/>)"}},
       {{"|Régimen General de Ley Personas Morales|", "|Uno|Dos|"}}},
      {"a receiver without address (2.2 allows it) still has the country's place",
       {{"<Domicilio calle", "<!--Domicilio calle"}, {R"(codigoPostal="76800"/>)", R"(codigoPostal="76800"/-->)"}},
       {{"|Juan Pérez Martínez|Calle Hidalgo|45|Centro|San Juan del Río|Querétaro|México|76800|",
         "|Juan Pérez Martínez||"}}},
      {"two parts: every customs entry of every part, not the parts themselves",
       {{R"(<InformacionAduanera numero="10 47 3807 0001234" fecha="2012-03-15" aduana="Nuevo Laredo"/>)",
         R"(<Parte cantidad="2" descripcion="Cabeza"><InformacionAduanera numero="A1" fecha="2012-01-01" aduana="Manzanillo"/>)"
         R"(<InformacionAduanera numero="A2" fecha="2012-01-02"/></Parte><Parte cantidad="8" descripcion="Cuerpo"/>)"}},
       {{"|10 47 3807 0001234|2012-03-15|Nuevo Laredo|", "|A1|2012-01-01|Manzanillo|A2|2012-01-02|"}}},
      {"two customs entries of the concept itself",
       {{R"(aduana="Nuevo Laredo"/>)", R"(aduana="Nuevo Laredo"/><InformacionAduanera numero="B2" fecha="2012-03-16" aduana="Veracruz"/>)"}},
       {{"|Nuevo Laredo|", "|Nuevo Laredo|B2|2012-03-16|Veracruz|"}}},
      {"a property account",
       {{R"(<InformacionAduanera numero="10 47 3807 0001234" fecha="2012-03-15" aduana="Nuevo Laredo"/>)",
         R"(<CuentaPredial numero="CP-1234"/>)"}},
       {{"|10 47 3807 0001234|2012-03-15|Nuevo Laredo|", "|CP-1234|"}}},
      {"a concept complement of IEPS credit, then one of a school: both, in order",
       {{R"(<InformacionAduanera numero="10 47 3807 0001234" fecha="2012-03-15" aduana="Nuevo Laredo"/>)",
         R"(<ComplementoConcepto><aieps:acreditamientoIEPS xmlns:aieps="http://www.sat.gob.mx/acreditamiento" Version="1.0" TAR="TAR-7"/>)"
         R"(<iedu:instEducativas xmlns:iedu="http://www.sat.gob.mx/iedu" version="1.0" nombreAlumno="Pedro Pérez" CURP="PEPP050101HQTRRD09")"
         R"( nivelEducativo="Primaria" autRVOE="5678"/></ComplementoConcepto>)"}},
       {{"|10 47 3807 0001234|2012-03-15|Nuevo Laredo|", "|1.0|TAR-7|1.0|Pedro Pérez|PEPP050101HQTRRD09|Primaria|5678|"}}},
      {"a school's complement without its required fields leaves their places",
       {{R"(<InformacionAduanera numero="10 47 3807 0001234" fecha="2012-03-15" aduana="Nuevo Laredo"/>)",
         R"(<ComplementoConcepto><iedu:instEducativas xmlns:iedu="http://www.sat.gob.mx/iedu" version="1.0" rfcPago="PAPA700101AB1"/></ComplementoConcepto>)"}},
       {{"|10 47 3807 0001234|2012-03-15|Nuevo Laredo|", "|1.0|||||PAPA700101AB1|"}}},
      {"a vehicle sale with its customs entry",
       {{R"(<InformacionAduanera numero="10 47 3807 0001234" fecha="2012-03-15" aduana="Nuevo Laredo"/>)",
         R"(<ComplementoConcepto><ventavehiculos:VentaVehiculos xmlns:ventavehiculos="http://www.sat.gob.mx/ventavehiculos")"
         R"( version="1.1" ClaveVehicular="0599999" Niv="3VW1K"><ventavehiculos:InformacionAduanera numero="99" fecha="2012-01-03")"
         R"( aduana="Veracruz"/></ventavehiculos:VentaVehiculos></ComplementoConcepto>)"}},
       {{"|10 47 3807 0001234|2012-03-15|Nuevo Laredo|", "|1.1|0599999|3VW1K|99|2012-01-03|Veracruz|"}}},
  };
  // Built once; each case applies its own edits to a copy, because Cambia takes its text by value.
  const std::string completa = "|" + kCampos22 + "||";
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    // The fixture is read again for every case, so no case sees another case's edits to the
    // document.
    EXPECT_EQ(CadenaDe(Cambia(Fixture("cfdv22_completo.xml"), c.documento)), Cambia(completa, c.cadena));
  }
}

// The 2.2 document with `complemento` as the content of its Complemento.
std::string ConComplemento(const std::string& complemento) {
  // Inserts the Complemento element right after the first closing Impuestos tag. The complement's
  // fields therefore follow the tax fields, just before the closing bars.
  return Cambia(Fixture("cfdv22_completo.xml"), {{"</Impuestos>", "</Impuestos><Complemento>" + complemento + "</Complemento>"}});
}

// Each expectation is the complete string with the complement's fields added before "||". The
// cases show several rules. A stamp next to the providers' complement adds nothing, and
// noAutorizacion "0123" comes out as "123". Empty or missing required local-tax fields keep empty
// places. Donees 1.1 add the leyenda and 1.0 do not. In retail, both specialServicesType texts
// come before both allowance Amounts.
TEST(CadenaOriginalCFD, ComplementsInDocumentOrder) {
  const struct {
    // que labels the case; complemento is the Complemento's content; campos lists the expected
    // fields, empty when the complement contributes none.
    const char* que;
    std::string complemento;
    std::vector<std::string> campos;
  } casos[] = {
      {"a providers' complement next to a stamp: the stamp adds nothing",
       R"(<tfd:TimbreFiscalDigital xmlns:tfd="http://www.sat.gob.mx/TimbreFiscalDigital" version="1.0" UUID="X" selloSAT="S"/>)"
       R"(<psgecfd:PrestadoresDeServiciosDeCFD xmlns:psgecfd="http://www.sat.gob.mx/psgecfd" nombre="PAC Uno")"
       R"( rfc="PAC010101AB1" noCertificado="00001" fechaAutorizacion="2010-01-01T00:00:00" noAutorizacion="0123")"
       R"( selloDelPSGECFD="Zm9v"/>)",
       {"PAC Uno", "PAC010101AB1", "00001", "2010-01-01T00:00:00", "123"}},
      {"local taxes: every field required",
       R"(<implocal:ImpuestosLocales xmlns:implocal="http://www.sat.gob.mx/implocal" version="1.0" TotaldeRetenciones="10.00")"
       R"( TotaldeTraslados=""><implocal:RetencionesLocales ImpLocRetenido="ISH" TasadeRetencion="2.00" Importe="10.00"/>)"
       R"(<implocal:TrasladosLocales ImpLocTrasladado="Cedular" TasadeTraslado="1.00"/></implocal:ImpuestosLocales>)",
       {"1.0", "10.00", "", "ISH", "2.00", "10.00", "Cedular", "1.00", ""}},
      {"donees 1.1 carry their legend",
       R"(<donat:Donatarias xmlns:donat="http://www.sat.gob.mx/donat" version="1.1" noAutorizacion="325")"
       R"( fechaAutorizacion="2010-01-01" leyenda="Donativo deducible"/>)",
       {"1.1", "325", "2010-01-01", "Donativo deducible"}},
      {"donees 1.0 do not",
       R"(<donat:Donatarias xmlns:donat="http://www.sat.gob.mx/donat" version="1.0" noAutorizacion="325")"
       R"( fechaAutorizacion="2010-01-01" leyenda="Donativo deducible"/>)",
       {"1.0", "325", "2010-01-01"}},
      {"foreign currency and fiscal legends",
       R"(<divisas:Divisas xmlns:divisas="http://www.sat.gob.mx/divisas" version="1.0" tipoOperacion="compra"/>)"
       R"(<leyendasFisc:LeyendasFiscales xmlns:leyendasFisc="http://www.sat.gob.mx/leyendasFiscales" version="1.0">)"
       R"(<leyendasFisc:Leyenda disposicionFiscal="RMF" norma="2.7.1" textoLeyenda="Uno"/>)"
       R"(<leyendasFisc:Leyenda textoLeyenda="Dos"/></leyendasFisc:LeyendasFiscales>)",
       {"1.0", "compra", "1.0", "RMF", "2.7.1", "Uno", "Dos"}},
      {"retail: texts of its elements",
       R"(<detallista:detallista xmlns:detallista="http://www.sat.gob.mx/detallista" documentStructureVersion="AMC8.1">)"
       R"(<detallista:orderIdentification><detallista:referenceIdentification type="ON">OC-1</detallista:referenceIdentification>)"
       R"(<detallista:referenceIdentification type="ON">OC-2</detallista:referenceIdentification>)"
       R"(<detallista:ReferenceDate>2012-04-30</detallista:ReferenceDate></detallista:orderIdentification>)"
       R"(<detallista:buyer><detallista:gln>7504000107903</detallista:gln></detallista:buyer>)"
       R"(<detallista:seller><detallista:gln>7504000107910</detallista:gln>)"
       R"(<detallista:alternatePartyIdentification type="SELLER_ASSIGNED_IDENTIFIER_FOR_A_PARTY">109</detallista:alternatePartyIdentification></detallista:seller>)"
       R"(<detallista:totalAmount><detallista:Amount>1624.00</detallista:Amount></detallista:totalAmount>)"
       R"(<detallista:TotalAllowanceCharge allowanceOrChargeType="ALLOWANCE"><detallista:specialServicesType>AJ</detallista:specialServicesType>)"
       R"(<detallista:Amount>50.00</detallista:Amount></detallista:TotalAllowanceCharge>)"
       R"(<detallista:TotalAllowanceCharge allowanceOrChargeType="CHARGE"><detallista:specialServicesType>TX</detallista:specialServicesType>)"
       R"(<detallista:Amount>5.00</detallista:Amount></detallista:TotalAllowanceCharge></detallista:detallista>)",
       {"AMC8.1", "OC-1", "OC-2", "2012-04-30", "7504000107903", "7504000107910", "109", "1624.00", "AJ", "TX", "50.00",
        "5.00"}},
      {"airlines",
       R"(<aerolineas:Aerolineas xmlns:aerolineas="http://www.sat.gob.mx/aerolineas" Version="1.0" TUA="120.00">)"
       R"(<aerolineas:OtrosCargos TotalCargos="30.00"><aerolineas:Cargo CodigoCargo="XA" Importe="10.00"/>)"
       R"(<aerolineas:Cargo CodigoCargo="YB" Importe="20.00"/></aerolineas:OtrosCargos></aerolineas:Aerolineas>)",
       {"1.0", "120.00", "30.00", "XA", "10.00", "YB", "20.00"}},
      {"electoral: each entity with its accounts",
       R"(<ine:INE xmlns:ine="http://www.sat.gob.mx/ine" Version="1.1" TipoProceso="Ordinario" TipoComite="Ejecutivo Nacional">)"
       R"(<ine:Entidad ClaveEntidad="QUE" Ambito="Local"><ine:Contabilidad IdContabilidad="1"/><ine:Contabilidad IdContabilidad="2"/></ine:Entidad>)"
       R"(<ine:Entidad ClaveEntidad="JAL"/></ine:INE>)",
       {"1.1", "Ordinario", "Ejecutivo Nacional", "QUE", "Local", "1", "2", "JAL"}},
      {"notaries, co-owned sale and a single buyer",
       R"(<notariospublicos:NotariosPublicos xmlns:notariospublicos="http://www.sat.gob.mx/notariospublicos" Version="1.0">)"
       R"(<notariospublicos:DescInmuebles><notariospublicos:DescInmueble TipoInmueble="01" Calle="Humboldt" Pais="MEX"/></notariospublicos:DescInmuebles>)"
       R"(<notariospublicos:DatosOperacion NumInstrumentoNotarial="99" FechaInstNotarial="2014-05-02" MontoOperacion="100" Subtotal="110" IVA="10"/>)"
       R"(<notariospublicos:DatosNotario CURP="LIGJ840811HNLMRS02" NumNotaria="7" EntidadFederativa="19"/>)"
       R"(<notariospublicos:DatosEnajenante CoproSocConyugalE="Si"><notariospublicos:DatosEnajenantesCopSC>)"
       R"(<notariospublicos:DatosEnajenanteCopSC Nombre="Ana" ApellidoPaterno="Uno" RFC="UNAA800101AB1" Porcentaje="60"/>)"
       R"(<notariospublicos:DatosEnajenanteCopSC Nombre="Beto" ApellidoPaterno="Dos" RFC="DOBB800101AB1" Porcentaje="40"/>)"
       R"(</notariospublicos:DatosEnajenantesCopSC></notariospublicos:DatosEnajenante>)"
       R"(<notariospublicos:DatosAdquiriente CoproSocConyugalE="No"><notariospublicos:DatosUnAdquiriente Nombre="Carla")"
       R"( RFC="CARC800101AB1"/></notariospublicos:DatosAdquiriente></notariospublicos:NotariosPublicos>)",
       {"1.0", "01", "Humboldt", "MEX", "99", "2014-05-02", "100", "110", "10", "LIGJ840811HNLMRS02", "7", "19", "Si",
        "Ana", "Uno", "UNAA800101AB1", "60", "Beto", "Dos", "DOBB800101AB1", "40", "No", "Carla", "CARC800101AB1"}},
      {"partial construction services and the fiscal register",
       R"(<servicioparcial:parcialesconstruccion xmlns:servicioparcial="http://www.sat.gob.mx/servicioparcialconstruccion")"
       R"( Version="1.0" NumPerLicoAut="1234567"><servicioparcial:Inmueble Calle="Río Mixcoac" Municipio="Benito Juárez")"
       R"( Estado="09" CodigoPostal="03240"/></servicioparcial:parcialesconstruccion>)"
       R"(<registrofiscal:CFDIRegistroFiscal xmlns:registrofiscal="http://www.sat.gob.mx/registrofiscal" Version="1.0" Folio="F-1"/>)",
       {"1.0", "1234567", "Río Mixcoac", "Benito Juárez", "09", "03240", "1.0", "F-1"}},
      {"used vehicle",
       R"(<vehiculousado:VehiculoUsado xmlns:vehiculousado="http://www.sat.gob.mx/vehiculousado" Version="1.0")"
       R"( montoAdquisicion="100000" montoEnajenacion="80000" claveVehicular="0101" marca="VW" tipo="Sedán" modelo="2008")"
       R"( NIV="3VW" valor="80000"><vehiculousado:InformacionAduanera numero="77" fecha="2008-01-01"/></vehiculousado:VehiculoUsado>)",
       {"1.0", "100000", "80000", "0101", "VW", "Sedán", "2008", "3VW", "80000", "77", "2008-01-01"}},
      {"foreign trade 1.0",
       R"(<cce:ComercioExterior xmlns:cce="http://www.sat.gob.mx/ComercioExterior" Version="1.0" TipoOperacion="2")"
       R"( ClaveDePedimento="A1" Incoterm="FOB" TipoCambioUSD="13.50" TotalUSD="120.30"><cce:Receptor NumRegIdTrib="123456789"/>)"
       R"(<cce:Destinatario Nombre="ACME"><cce:Domicilio Calle="Main St" Pais="USA"/></cce:Destinatario>)"
       R"(<cce:Mercancias><cce:Mercancia NoIdentificacion="TOR-38-2" FraccionArancelaria="73181504" ValorDolares="120.30">)"
       R"(<cce:DescripcionesEspecificas Marca="Tuerca" Modelo="T38"/></cce:Mercancia></cce:Mercancias></cce:ComercioExterior>)",
       {"1.0", "2", "A1", "FOB", "13.50", "120.30", "123456789", "ACME", "Main St", "USA", "TOR-38-2", "73181504",
        "120.30", "Tuerca", "T38"}},
      {"payroll 1.2",
       R"(<nomina12:Nomina xmlns:nomina12="http://www.sat.gob.mx/nomina12" Version="1.2" TipoNomina="O" FechaPago="2012-05-15")"
       R"( NumDiasPagados="15" TotalPercepciones="5000.00"><nomina12:Emisor RegistroPatronal="Y64"/>)"
       R"(<nomina12:Receptor Curp="LOHM850612MQTPRR09" NumEmpleado="7"><nomina12:SubContratacion RfcLabora="AAA010101AAA" PorcentajeTiempo="100"/></nomina12:Receptor>)"
       R"(<nomina12:Percepciones TotalSueldos="5000.00"><nomina12:Percepcion TipoPercepcion="001" Clave="P1" Concepto="Sueldo" ImporteGravado="5000.00">)"
       R"(<nomina12:HorasExtra Dias="1" TipoHoras="01" HorasExtra="2" ImportePagado="300.00"/></nomina12:Percepcion></nomina12:Percepciones>)"
       R"(<nomina12:Deducciones TotalImpuestosRetenidos="500.00"><nomina12:Deduccion TipoDeduccion="002" Clave="D1" Concepto="ISR" Importe="500.00"/></nomina12:Deducciones>)"
       R"(</nomina12:Nomina>)",
       {"1.2", "O", "2012-05-15", "15", "5000.00", "Y64", "LOHM850612MQTPRR09", "7", "AAA010101AAA", "100", "5000.00",
        "001", "P1", "Sueldo", "5000.00", "1", "01", "2", "300.00", "500.00", "002", "D1", "ISR", "500.00"}},
      {"a payroll under another prefix is not the payroll",
       R"(<nom:Nomina xmlns:nom="http://www.sat.gob.mx/nomina12" Version="1.2" TipoNomina="O"/>)",
       {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    // Une of an empty list is "", so a complement that contributes nothing leaves the complete
    // string unchanged.
    EXPECT_EQ(CadenaDe(ConComplemento(c.complemento)), "|" + kCampos22 + Une(c.campos) + "||");
  }
}

// This provider has no noCertificado or fechaAutorizacion, and the string goes straight from the
// rfc to 9 and the closing "||". Building the string fills doc.PSGECFD, but leaves the document
// text byte-identical, unlike the typed accessors that create absent attributes.
TEST(CadenaOriginalCFD, FillsTheComplementObjectsAndLeavesTheDocumentAsItWas) {
  TCFD doc;
  ASSERT_TRUE(doc.LoadFromString(ConComplemento(
      R"(<psgecfd:PrestadoresDeServiciosDeCFD xmlns:psgecfd="http://www.sat.gob.mx/psgecfd" nombre="PAC" rfc="PAC010101AB1")"
      R"( noAutorizacion="9"/>)")))
      << doc.LastError();
  const std::string antes = doc.XMLDoc().XML();
  EXPECT_NE(doc.CadenaOriginal().find("|PAC|PAC010101AB1|9||"), std::string::npos);
  EXPECT_EQ(doc.PSGECFD.Datos().rfc(), "PAC010101AB1");
  EXPECT_EQ(doc.XMLDoc().XML(), antes);
  // Computing the string again gives the same result, so the first computation leaves nothing
  // behind that alters the second.
  EXPECT_EQ(doc.CadenaOriginal(), doc.CadenaOriginal());
}

// Integer fields are checked when the string is built, not at load, and the Failure message names
// the attribute and its element's qualified name. A missing value reads "is missing", a value of
// one space reads "is empty", and "dos mil" is quoted as "not an integer".
TEST(CadenaOriginalCFD, AnIntegerThatIsNoNumberFailsNamingTheField) {
  const struct {
    const char* que;
    std::string documento;
    std::string mensaje;
  } casos[] = {
      {"no approval year", Cambia(Fixture("cfdv20_completo.xml"), {{R"( anoAprobacion="2008")", ""}}),
       R"(attribute "anoAprobacion" of "Comprobante" is missing)"},
      {"an empty approval year", Cambia(Fixture("cfdv20_completo.xml"), {{R"(anoAprobacion="2008")", R"(anoAprobacion=" ")"}}),
       R"(attribute "anoAprobacion" of "Comprobante" is empty)"},
      {"a year in words", Cambia(Fixture("cfdv22_completo.xml"), {{R"(anoAprobacion="2011")", R"(anoAprobacion="dos mil")"}}),
       R"(attribute "anoAprobacion" of "Comprobante" is "dos mil", not an integer)"},
      {"a provider without authorisation number",
       ConComplemento(R"(<psgecfd:PrestadoresDeServiciosDeCFD xmlns:psgecfd="http://www.sat.gob.mx/psgecfd" nombre="PAC"/>)"),
       R"(attribute "noAutorizacion" of "psgecfd:PrestadoresDeServiciosDeCFD" is missing)"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    TCFD doc;
    // The load must succeed, so that the failure comes only from CadenaOriginal.
    ASSERT_TRUE(doc.LoadFromString(c.documento)) << doc.LastError();
    try {
      doc.CadenaOriginal();
      ADD_FAILURE() << "no failure";
    } catch (const tz::xml::Failure& e) {
      EXPECT_EQ(std::string(e.what()), c.mensaje);
    }
  }
}

// The document built by prueba::Cfdi32 with a prueba::Timbre10 stamp loads through TCFD, and its
// CadenaOriginal is the empty string.
TEST(CadenaOriginalCFD, StampedGenerationsHaveNone) {
  TCFD doc;
  ASSERT_TRUE(doc.LoadFromString(prueba::Cfdi32(prueba::Timbre10("X")))) << doc.LastError();
  EXPECT_EQ(doc.CadenaOriginal(), "");
}

}  // namespace
