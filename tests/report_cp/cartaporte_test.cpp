// The transport complement's page, QR image and texts, from documents we wrote and through a
// recording engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cfd/cfd40.h"
#include "qr/codigo_de_barras.h"
#include "report/cartaporte.h"
#include "report/engine.h"
#include "util/catalogo.h"

namespace tz {
namespace {

using report::ComponentKind;

// The folder holding the test documents and the Catalogo.ini that catalogo() reads.
const std::string kDatos = TEZMORA_TEST_DATA "/cartaporte/";
// The main page passed to ImprimeCartaPorte; it must stay first in the page list the module sets.
const std::string kMain = "Report2.MainPage";
// The top-level name looked up for the Carta Porte page, and the root under which QRCodeCP is
// looked up.
const std::string kPagina = "Report2.CartaPorte";

// Records what the module hands to the engine; the template's components are whatever the
// test puts in `componentes`.
class MotorGrabador : public report::Engine {
 public:
  // findComponent receives (name, root) and builds the key in the reverse order; any pair not
  // listed answers Absent.
  std::map<std::pair<std::string, std::string>, ComponentKind> componentes;  // (root, name)
  // One tag per recorded call ("pages", "image" or "param"), used to check the order of the calls.
  std::vector<std::string> eventos;
  // Each page list as set, kept whole, so a second call adds an entry instead of replacing the
  // first.
  std::vector<std::vector<std::string>> paginas;
  std::vector<std::pair<std::string, report::Image>> imagenes;  // "page.name", image
  std::vector<std::pair<std::string, std::string>> parametros;

  // Registers the Carta Porte page at the top level (empty root); the kind can be changed to test
  // a wrong one.
  void conPagina(ComponentKind k = ComponentKind::Page) { componentes[{"", kPagina}] = k; }
  // Registers QRCodeCP under the Carta Porte page.
  void conQR(ComponentKind k = ComponentKind::Bitmap) { componentes[{kPagina, "QRCodeCP"}] = k; }

  // Returns the first value set under the name, or nullptr when it was never set; the pointer
  // stays valid only while parametros is not changed.
  const std::string* parametro(const std::string& nombre) const {
    for (const auto& [n, v] : parametros)
      if (n == nombre) return &v;
    return nullptr;
  }
  // Names in the order they were set, duplicates kept.
  std::vector<std::string> nombresDeParametros() const {
    std::vector<std::string> out;
    for (const auto& p : parametros) out.push_back(p.first);
    return out;
  }

  void registerRowSource(const std::string&, report::RowSource*) override {}
  void setDestination(report::Destination, const std::string&) override {}
  void open(const std::string&) override {}
  void clearParams() override {}
  ComponentKind findComponent(const std::string& name, const std::string& root) override {
    auto it = componentes.find({root, name});
    return it == componentes.end() ? ComponentKind::Absent : it->second;
  }
  void setBitmapFile(const std::string&, const std::string&, const std::string&) override {}
  void setBitmapImage(const std::string& page, const std::string& name,
                      const report::Image& image) override {
    // The image is recorded together with its place among the other calls.
    eventos.push_back("image");
    imagenes.emplace_back(page + "." + name, image);
  }
  void setPageList(const std::vector<std::string>& pages) override {
    eventos.push_back("pages");
    paginas.push_back(pages);
  }
  void setConnectionName(const std::string&, const std::string&) override {}
  // No printer is ever found.
  bool selectPrinter(const std::string&) override { return false; }
  void setParam(const std::string& name, const std::string& value) override {
    eventos.push_back("param");
    parametros.emplace_back(name, value);
  }
  void execute() override {}
  void close() override {}
};

// The base every text starts with; the tests only require it as a prefix and leave its content to
// TRejillaRTF.
std::string B() { return std::string(TRejillaRTF::kBase); }

// Expected texts of cfdi40_cp30.xml, cell by cell.
const std::string kHeader40 =
    "Version del Complemento de la Carta Porte: 3.0\\par "
    "idCCP: CCC5B0D1-1A2B-4C3D-8E9F-0123456789AB\\par "
    "Transporte Internacional: No     "
    "Total Distancia Recorrida: 120.5 "
    "Registro ISTMO: Sí\\par "
    "Ubicacion Polo Origen: 01        "
    "Ubicacion Polo Destino: 02       "
    ;
const std::string kHeader33 =
    "Transporte Internacional: No     "
    "Total Distancia Recorrida: 120.5 "
    ;
// A title is \par, then color 2, size 25 and bold around the word, then back to color 1 and size
// 18 and \par. A second \par comes first when the previous line holds cells. A cell too long for
// its column takes a line of its own, begun with \par when the line already holds cells, as "RFC
// Remite o Destino" does after two cells.
const std::string kUbicaciones =
    "\\par\\cf2\\fs25\\b UBICACION\\b0\\cf1\\fs18\\par "
    "Tipo de Ubicacion: Origen        "
    "ID Ubicacion: OR000001           "
    "\\par RFC Remite o Destino: EKU9003173C9\\par "
    "Nombre Remite o Destino: ESCUELA KEMPER URGATE\\par "
    "Fecha Salida o Llegada: 2024-03-01T08:00:00\\par "
    "\\par\\cf2\\fs25\\b DOMICILIO\\b0\\cf1\\fs18\\par "
    "Calle: Av. Juárez                "
    "Municipio: Guadalajara           "
    "Estado: JAL\\par "
    "Pais: MEX                        "
    "Codigo Postal: 44100             "
    "\\par\\par\\cf2\\fs25\\b UBICACION\\b0\\cf1\\fs18\\par "
    "Tipo de Ubicacion: Destino       "
    "ID Ubicacion: DE000002           "
    "\\par RFC Remite o Destino: XAXX010101000\\par "
    "Fecha Salida o Llegada: 2024-03-01T18:00:00\\par "
    "Tipo de Estacion: 01 (Origen Nacional)\\par "
    "Distancia Recorrida: 120.5       "
    ;
// The 4.0 summary ends with the reverse-logistics cell, too long for a column, on a line of its
// own.
const std::string kMercancias40 =
    "\\par\\cf2\\fs25\\b MERCANCIAS\\b0\\cf1\\fs18\\par "
    "Peso Bruto Total: 1500.0         "
    "Unidad de Peso: KGM              "
    "Peso Neto Total: 1400.0\\par "
    "Numero Total de Mercancias: 2    "
    "Cargo Por Tasacion: $ 1,234.50   "
    "\\par Logistica Inversa Recoleccion Devolucion: Sí\\par "
    ;
// The 3.3 summary stops after Cargo Por Tasacion and leaves the line open, without \par.
const std::string kMercancias33 =
    "\\par\\cf2\\fs25\\b MERCANCIAS\\b0\\cf1\\fs18\\par "
    "Peso Bruto Total: 1500.0         "
    "Unidad de Peso: KGM              "
    "Peso Neto Total: 1400.0\\par "
    "Numero Total de Mercancias: 2    "
    "Cargo Por Tasacion: $ 1,234.50   "
    ;
// The pedimento number, with its double blanks, is too long for a column and takes a whole line.
// The text ends with another MERCANCIA title and no cells after it.
const std::string kMercancia40 =
    "\\par\\cf2\\fs25\\b MERCANCIA\\b0\\cf1\\fs18\\par "
    "Bienes Transportados: 24112700   "
    "Descripcion: Tarimas de madera   "
    "Cantidad: 10\\par "
    "Clave Unidad: H87                "
    "Unidad: Pieza                    "
    "Material Peligroso: No\\par "
    "Sector COFEPRIS: 01              "
    "Peso en Kg: 1000                 "
    "Valor de Mercancia: $ 25,000.00\\par "
    "Moneda: MXN                      "
    "TipoMateria: 01                  "
    "\\par\\par\\cf2\\fs25\\b DOCUMENTACION ADUANERA\\b0\\cf1\\fs18\\par "
    "Tipo Documento: 01               "
    "\\par Numero de Pedimento: 24  47  3807  4000001\\par "
    "RFC Importador: EKU9003173C9     "
    "\\par\\par\\cf2\\fs25\\b GUIAS DE IDENTIFICACION\\b0\\cf1\\fs18\\par "
    "Numero: GUIA0001                 "
    "Descripcion: Caja de tarimas     "
    "Peso: 500\\par "
    "\\par\\cf2\\fs25\\b CANTIDAD TRANSPORTA\\b0\\cf1\\fs18\\par "
    "Cantidad: 10                     "
    "ID Origen: OR000001              "
    "ID Destino: DE000002\\par "
    "Clave de Transporte: 01 (Autotransporte)\\par "
    "\\par\\cf2\\fs25\\b DETALLE MERCANCIA\\b0\\cf1\\fs18\\par "
    "Unidad de Peso: KGM              "
    "Peso Bruto: 1000                 "
    "Peso Neto: 950\\par "
    "Peso Tara: 50                    "
    "Numero de Piezas: 10             "
    "\\par\\par\\cf2\\fs25\\b MERCANCIA\\b0\\cf1\\fs18\\par "
    "Bienes Transportados: 10101500   "
    "Descripcion: Ganado vivo         "
    "Cantidad: 2\\par "
    "Clave Unidad: H87                "
    "Peso en Kg: 500                  "
    "\\par\\par\\cf2\\fs25\\b MERCANCIA\\b0\\cf1\\fs18\\par "
    ;
// Without Sector COFEPRIS the row starts with Peso en Kg, so Moneda moves to the third column and
// ends the line. The customs documentation section is left out.
const std::string kMercancia33 =
    "\\par\\cf2\\fs25\\b MERCANCIA\\b0\\cf1\\fs18\\par "
    "Bienes Transportados: 24112700   "
    "Descripcion: Tarimas de madera   "
    "Cantidad: 10\\par "
    "Clave Unidad: H87                "
    "Unidad: Pieza                    "
    "Material Peligroso: No\\par "
    "Peso en Kg: 1000                 "
    "Valor de Mercancia: $ 25,000.00  "
    "Moneda: MXN\\par "
    "\\par\\cf2\\fs25\\b GUIAS DE IDENTIFICACION\\b0\\cf1\\fs18\\par "
    "Numero: GUIA0001                 "
    "Descripcion: Caja de tarimas     "
    "Peso: 500\\par "
    "\\par\\cf2\\fs25\\b CANTIDAD TRANSPORTA\\b0\\cf1\\fs18\\par "
    "Cantidad: 10                     "
    "ID Origen: OR000001              "
    "ID Destino: DE000002\\par "
    "Clave de Transporte: 01 (Autotransporte)\\par "
    "\\par\\cf2\\fs25\\b DETALLE MERCANCIA\\b0\\cf1\\fs18\\par "
    "Unidad de Peso: KGM              "
    "Peso Bruto: 1000                 "
    "Peso Neto: 950\\par "
    "Peso Tara: 50                    "
    "Numero de Piezas: 10             "
    "\\par\\par\\cf2\\fs25\\b MERCANCIA\\b0\\cf1\\fs18\\par "
    "Bienes Transportados: 10101500   "
    "Descripcion: Ganado vivo         "
    "Cantidad: 2\\par "
    "Clave Unidad: H87                "
    "Peso en Kg: 500                  "
    "\\par\\par\\cf2\\fs25\\b MERCANCIA\\b0\\cf1\\fs18\\par "
    ;
// Configuracion Vehicular with its description is too long for a column; it starts on an empty
// line, so no \par precedes it.
const std::string kCveTransporte40 =
    "\\par\\cf2\\fs25\\b AUTOTRANSPORTE\\b0\\cf1\\fs18\\par "
    "Permiso SCT: TPAF01              "
    "\\par Numero de Permiso SCT: 0X2XTXZ0X5X0X3X2X1X0\\par "
    "\\par\\cf2\\fs25\\b IDENTIFICACION VEHICULAR\\b0\\cf1\\fs18\\par "
    "Configuracion Vehicular: C2 (Camión Unitario)\\par "
    "Peso Bruto Vehicular: 7.5        "
    "Placa: 501AAA                    "
    "Año Modelo: 2020\\par "
    "\\par\\cf2\\fs25\\b SEGUROS\\b0\\cf1\\fs18\\par "
    "Aseguradora Responsabilidad Civil: SW Seguros\\par "
    "Poliza Responsabilidad Civil: 123456789\\par "
    "\\par\\cf2\\fs25\\b REMOLQUES\\b0\\cf1\\fs18\\par "
    "Subtipo de Remolque: CTR004 (Caja)\\par "
    "Placa: VL45K98                   "
    "\\par\\par\\cf2\\fs25\\b REMOLQUES\\b0\\cf1\\fs18\\par "
    "Subtipo de Remolque: CTR021      "
    "Placa: XX12345                   "
    ;
// Without Peso Bruto Vehicular, Placa opens the row and Año Modelo is padded in the second column,
// so the next title gets the extra \par.
const std::string kCveTransporte33 =
    "\\par\\cf2\\fs25\\b AUTOTRANSPORTE\\b0\\cf1\\fs18\\par "
    "Permiso SCT: TPAF01              "
    "\\par Numero de Permiso SCT: 0X2XTXZ0X5X0X3X2X1X0\\par "
    "\\par\\cf2\\fs25\\b IDENTIFICACION VEHICULAR\\b0\\cf1\\fs18\\par "
    "Configuracion Vehicular: C2 (Camión Unitario)\\par "
    "Placa: 501AAA                    "
    "Año Modelo: 2020                 "
    "\\par\\par\\cf2\\fs25\\b SEGUROS\\b0\\cf1\\fs18\\par "
    "Aseguradora Responsabilidad Civil: SW Seguros\\par "
    "Poliza Responsabilidad Civil: 123456789\\par "
    "\\par\\cf2\\fs25\\b REMOLQUES\\b0\\cf1\\fs18\\par "
    "Subtipo de Remolque: CTR004 (Caja)\\par "
    "Placa: VL45K98                   "
    "\\par\\par\\cf2\\fs25\\b REMOLQUES\\b0\\cf1\\fs18\\par "
    "Subtipo de Remolque: CTR021      "
    "Placa: XX12345                   "
    ;
// The name is padded to a full column; the next title follows a line with cells, so it gets two
// \par.
const std::string kFiguraTransporte =
    "\\par\\cf2\\fs25\\b FIGURA TRANSPORTE\\b0\\cf1\\fs18\\par "
    "Tipo: 01 (Operador)              "
    "RFC: VAAM130719H60               "
    "Numero de Licencia: a234567890\\par "
    "Nombre: Juan Pérez Núñez         "
    "\\par\\par\\cf2\\fs25\\b PARTE TRANSPORTE\\b0\\cf1\\fs18\\par "
    "Parte Transporte: PT01 (Camión unitario)\\par "
    "\\par\\cf2\\fs25\\b DOMICILIO\\b0\\cf1\\fs18\\par "
    "Calle: Calle 5                   "
    "Estado: JAL                      "
    "Pais: MEX\\par "
    "Codigo Postal: 44100             "
    ;

// Loads a test document and throws when it cannot be read or has no Carta Porte, so a bad fixture
// fails the test that built it with a message naming the file.
struct Documento {
  TCFD40 cfd;
  explicit Documento(const std::string& archivo) {
    if (!cfd.LoadFromFile(kDatos + archivo)) throw std::runtime_error("cannot load " + archivo);
    if (!cfd.TieneCartaPorte()) throw std::runtime_error("no Carta Porte in " + archivo);
    cfd.TieneTimbre();  // loads the stamp, for its FechaTimbrado
  }
  // The complement's data, read through the 3.0 reader type whichever fixture was loaded.
  cartaporte30::TXMLCartaPorte cp() const { return cfd.CartaPorte.Datos(); }
};

// A new catalogue read from the file on each call.
Catalogo catalogo() { return Catalogo(kDatos + "Catalogo.ini"); }

// The customs regime of cfdi40_cp31.xml, after the header cells (column 3).
const std::string kRegimenIMD =
    "\\par\\par\\cf2\\fs25\\b REGIMENES ADUANEROS\\b0\\cf1\\fs18\\par "
    "Regimen Aduanero: IMD (Definitivo de importación)\\par ";

// Turns the 3.0 header into the 3.1 one. The header must hold "Carta Porte: 3.0"; otherwise find
// gives npos and replace throws std::out_of_range.
std::string conVersion31(std::string header) {
  const std::string de = "Carta Porte: 3.0", a = "Carta Porte: 3.1";
  header.replace(header.find(de), de.size(), a);
  return header;
}

// ---------------------------------------------------------------------------------------
// Texts

struct CasoTextos {
  const char* nombre;
  const char* archivo;
  // Which report the texts are built for; V33 drops the newer cells.
  GeneracionCartaPorte generacion;
  // The expected texts, without the base that B() adds in front.
  std::string header, ubicaciones, mercancias, mercancia, cveTransporte, figuraTransporte;
};

class Textos : public ::testing::TestWithParam<CasoTextos> {};

// Every text is compared whole, with B() in front of the expected value.
TEST_P(Textos, CadaGrupo) {
  const CasoTextos& c = GetParam();
  Documento doc(c.archivo);
  const Catalogo cat = catalogo();
  const TTextosCartaPorte t = TextosCartaPorte(doc.cp(), cat, c.generacion);
  EXPECT_EQ(t.Header, B() + c.header);
  EXPECT_EQ(t.Ubicaciones, B() + c.ubicaciones);
  EXPECT_EQ(t.Mercancias, B() + c.mercancias);
  EXPECT_EQ(t.Mercancia, B() + c.mercancia);
  // CveTransporte is optional, so its presence is asserted before it is read.
  ASSERT_TRUE(t.CveTransporte.has_value());
  EXPECT_EQ(*t.CveTransporte, B() + c.cveTransporte);
  EXPECT_EQ(t.FiguraTransporte, B() + c.figuraTransporte);
}

// Each instance is named after its nombre.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, Textos,
    ::testing::Values(
        CasoTextos{"CartaPorte30", "cfdi40_cp30.xml", GeneracionCartaPorte::V40, kHeader40,
                   kUbicaciones, kMercancias40, kMercancia40, kCveTransporte40, kFiguraTransporte},
        // 3.1 prints like 3.0, and its customs regimes close the header.
        CasoTextos{"CartaPorte31", "cfdi40_cp31.xml", GeneracionCartaPorte::V40,
                   conVersion31(kHeader40) + kRegimenIMD, kUbicaciones, kMercancias40, kMercancia40,
                   kCveTransporte40, kFiguraTransporte},
        // The 3.3 report leaves out the newer cells, and with them their place in the grid.
        CasoTextos{"Subconjunto33", "cfdi40_cp30.xml", GeneracionCartaPorte::V33, kHeader33,
                   kUbicaciones, kMercancias33, kMercancia33, kCveTransporte33, kFiguraTransporte}),
    [](const ::testing::TestParamInfo<CasoTextos>& info) { return std::string(info.param.nombre); });

// Only the two header attributes present: two padded cells and nothing after them.
TEST(TextosCartaPorte, HeaderWithTwoCells) {
  // The complement is built straight from its XML, without a whole document.
  TCartaPorte cp;
  cp.SetCartaPorte(
      "<cartaporte30:CartaPorte xmlns:cartaporte30=\"http://www.sat.gob.mx/CartaPorte30\" "
      "TranspInternac=\"No\" TotalDistRec=\"12\"/>");
  const Catalogo cat = catalogo();
  const TTextosCartaPorte t = TextosCartaPorte(cp.Datos(), cat, GeneracionCartaPorte::V40);
  // "Total Distancia Recorrida: 12" is 29 characters, padded with 4 blanks to 33; with no third
  // cell the line is not closed by \par.
  EXPECT_EQ(t.Header, B() + "Transporte Internacional: No     Total Distancia Recorrida: 12    ");
  // Nothing else present: the texts without a repeated element are the base alone, the
  // goods summary is its title, and there is no road transport.
  EXPECT_EQ(t.Ubicaciones, B());
  // Mercancias keeps its title even with no attributes, while Ubicaciones without any location is
  // the base alone.
  EXPECT_EQ(t.Mercancias, B() + "\\par\\cf2\\fs25\\b MERCANCIAS\\b0\\cf1\\fs18\\par ");
  EXPECT_EQ(t.Mercancia, B());
  EXPECT_FALSE(t.CveTransporte.has_value());
  EXPECT_EQ(t.FiguraTransporte, B());
}

// The whole complement in one grid: a title after a line that holds cells is set off by a
// blank line, also where one of the separate texts ends and the next begins.
TEST(TextosCartaPorte, CartaPorteCompletaEsUnaRejilla) {
  // A location with three cells, goods with one cell and a transport figure with one cell.
  TCartaPorte cp;
  cp.SetCartaPorte(
      "<cartaporte30:CartaPorte xmlns:cartaporte30=\"http://www.sat.gob.mx/CartaPorte30\" "
      "TranspInternac=\"No\" TotalDistRec=\"12\"><cartaporte30:Ubicaciones>"
      "<cartaporte30:Ubicacion TipoUbicacion=\"Origen\" IDUbicacion=\"OR000001\" DistanciaRecorrida=\"5\"/>"
      "</cartaporte30:Ubicaciones><cartaporte30:Mercancias NumTotalMercancias=\"1\"/>"
      "<cartaporte30:FiguraTransporte><cartaporte30:TiposFigura RFCFigura=\"VAAM130719H60\"/>"
      "</cartaporte30:FiguraTransporte></cartaporte30:CartaPorte>");
  const Catalogo cat = catalogo();
  const TTextosCartaPorte t = TextosCartaPorte(cp.Datos(), cat, GeneracionCartaPorte::V40);
  // Trace: the header line holds two cells, so UBICACION gets the long title. The location's third
  // cell closes its line with \par, so MERCANCIAS gets the short one. Its single cell leaves the
  // line open, so FIGURA TRANSPORTE is long again.
  EXPECT_EQ(t.CartaPorteCompleta,
            B() + "Transporte Internacional: No     Total Distancia Recorrida: 12    "
                  "\\par\\par\\cf2\\fs25\\b UBICACION\\b0\\cf1\\fs18\\par "
                  "Tipo de Ubicacion: Origen        ID Ubicacion: OR000001           Distancia Recorrida: 5\\par "
                  "\\par\\cf2\\fs25\\b MERCANCIAS\\b0\\cf1\\fs18\\par "
                  "Numero Total de Mercancias: 1    "
                  "\\par\\par\\cf2\\fs25\\b FIGURA TRANSPORTE\\b0\\cf1\\fs18\\par "
                  "RFC: VAAM130719H60               ");
}

// A road transport without PermSCT counts as none, whatever else it carries.
TEST(TextosCartaPorte, AutotransporteWithoutPermSCT) {
  // NumPermisoSCT and a vehicle are present, but PermSCT is not.
  TCartaPorte cp;
  cp.SetCartaPorte(
      "<cartaporte30:CartaPorte xmlns:cartaporte30=\"http://www.sat.gob.mx/CartaPorte30\">"
      "<cartaporte30:Mercancias><cartaporte30:Autotransporte NumPermisoSCT=\"1\">"
      "<cartaporte30:IdentificacionVehicular PlacaVM=\"501AAA\"/>"
      "</cartaporte30:Autotransporte></cartaporte30:Mercancias></cartaporte30:CartaPorte>");
  const Catalogo cat = catalogo();
  // The empty optional converts to false.
  EXPECT_FALSE(TextosCartaPorte(cp.Datos(), cat, GeneracionCartaPorte::V40).CveTransporte);
}

// ---------------------------------------------------------------------------------------
// The sections Carta Porte 2.0 and 3.1 add to 3.0, and the other means of transport

// A complement of the version (20, 30, 31) whose root has `raiz` and holds `cuerpo`, with
// the prefix "cp" for the elements.
std::string Complemento(int version, const std::string& raiz, const std::string& cuerpo) {
  // The version number ends the namespace URI, and raiz goes into the start tag after a blank; an
  // empty raiz still leaves well-formed XML.
  return "<cp:CartaPorte xmlns:cp=\"http://www.sat.gob.mx/CartaPorte" + std::to_string(version) + "\" " + raiz +
         ">" + cuerpo + "</cp:CartaPorte>";
}
// Wraps the content in Mercancias, where the means of transport live.
std::string EnMercancias(const std::string& cuerpo) { return "<cp:Mercancias>" + cuerpo + "</cp:Mercancias>"; }

// Which text of TTextosCartaPorte a case looks at; nullopt for a parameter not set.
using Lector = std::optional<std::string> (*)(const TTextosCartaPorte&);
// Header and Mercancia are plain strings, so their readers always give a value; only the three
// transport readers can give nullopt.
std::optional<std::string> LeeHeader(const TTextosCartaPorte& t) { return t.Header; }
std::optional<std::string> LeeMercancia(const TTextosCartaPorte& t) { return t.Mercancia; }
std::optional<std::string> LeeMaritimo(const TTextosCartaPorte& t) { return t.TransporteMaritimo; }
std::optional<std::string> LeeAereo(const TTextosCartaPorte& t) { return t.TransporteAereo; }
std::optional<std::string> LeeFerroviario(const TTextosCartaPorte& t) { return t.TransporteFerroviario; }

// The short title follows an empty line and the long one a line with cells; kFinTitulo closes
// both.
const std::string kTituloCorto = "\\par\\cf2\\fs25\\b ", kTituloLargo = "\\par\\par\\cf2\\fs25\\b ",
                  kFinTitulo = "\\b0\\cf1\\fs18\\par ";

struct CasoSeccion {
  const char* nombre;
  std::string complemento;
  GeneracionCartaPorte generacion;
  Lector lector;
  // nullopt means the text must be absent as well.
  std::optional<std::string> esperado;  // after the base text
};

class Secciones : public ::testing::TestWithParam<CasoSeccion> {};

TEST_P(Secciones, Texto) {
  const CasoSeccion& c = GetParam();
  TCartaPorte cp;
  cp.SetCartaPorte(c.complemento);
  const Catalogo cat = catalogo();
  const std::optional<std::string> texto = c.lector(TextosCartaPorte(cp.Datos(), cat, c.generacion));
  // Presence is compared first, so *texto is read only when it holds a value.
  ASSERT_EQ(texto.has_value(), c.esperado.has_value());
  if (texto) {
    EXPECT_EQ(*texto, B() + *c.esperado);
  }
}

// The IMD cell, with its description, takes a line of its own; EXD fits a column and is padded.
const std::string kRegimenes31 = Complemento(
    31, "Version=\"3.1\" TranspInternac=\"Sí\"",
    "<cp:RegimenesAduaneros><cp:RegimenAduaneroCCP RegimenAduanero=\"IMD\"/>"
    "<cp:RegimenAduaneroCCP RegimenAduanero=\"EXD\"/></cp:RegimenesAduaneros>");
const std::string kPedimentos20 = Complemento(
    20, "Version=\"2.0\"",
    EnMercancias("<cp:Mercancia Descripcion=\"Tarimas\">"
                 "<cp:Pedimentos Pedimento=\"22  43  3001  2000101\"/>"
                 "<cp:Pedimentos Pedimento=\"22  43  3001  2000102\"/></cp:Mercancia>"));
// "Pedimento: 22  43  3001  2000101" is 32 characters, so each pedimento fills one column with one
// blank of padding, and the two sit side by side.
const std::string kPedimentos20Esperado =
    kTituloCorto + "MERCANCIA" + kFinTitulo + "Descripcion: Tarimas             " + kTituloLargo + "PEDIMENTOS" +
    kFinTitulo + "Pedimento: 22  43  3001  2000101 Pedimento: 22  43  3001  2000102 ";

INSTANTIATE_TEST_SUITE_P(
    Casos, Secciones,
    ::testing::Values(
        // 3.1's customs regimes close the header, with their descriptions; the 3.3 report
        // leaves them out as it leaves out 3.0's one regime.
        CasoSeccion{"Regimenes31", kRegimenes31, GeneracionCartaPorte::V40, LeeHeader,
                    "Version del Complemento de la Carta Porte: 3.1\\par Transporte Internacional: Sí     " +
                        kTituloLargo + "REGIMENES ADUANEROS" + kFinTitulo +
                        "Regimen Aduanero: IMD (Definitivo de importación)\\par "
                        "Regimen Aduanero: EXD            "},
        CasoSeccion{"Regimenes31En33", kRegimenes31, GeneracionCartaPorte::V33, LeeHeader,
                    "Transporte Internacional: Sí     "},
        // 2.0's customs documents follow the goods they belong to, in both reports.
        CasoSeccion{"Pedimentos20", kPedimentos20, GeneracionCartaPorte::V40, LeeMercancia, kPedimentos20Esperado},
        CasoSeccion{"Pedimentos20En33", kPedimentos20, GeneracionCartaPorte::V33, LeeMercancia,
                    kPedimentos20Esperado},
        // 3.0: the trailers belong to the maritime section, one line each.
        CasoSeccion{"Maritimo30", Complemento(30, "Version=\"3.0\"",
                                              EnMercancias(
                                                  "<cp:TransporteMaritimo TipoEmbarcacion=\"B01\" Matricula=\"M1\" "
                                                  "NumeroOMI=\"IMO1234567\"><cp:Contenedor TipoContenedor=\"CM001\" "
                                                  "MatriculaContenedor=\"ABCU1234567\"/><cp:RemolquesCCP>"
                                                  "<cp:RemolqueCCP SubTipoRemCCP=\"CTR004\" PlacaCCP=\"P1\"/>"
                                                  "<cp:RemolqueCCP SubTipoRemCCP=\"CTR021\" PlacaCCP=\"P2\"/>"
                                                  "</cp:RemolquesCCP></cp:TransporteMaritimo>")),
                    GeneracionCartaPorte::V40, LeeMaritimo,
                    kTituloCorto + "TRANSPORTE MARITIMO" + kFinTitulo +
                        "Tipo de Embarcacion: B01         Matricula: M1                    Numero OMI: IMO1234567\\par " +
                        kTituloCorto + "CONTENEDOR" + kFinTitulo +
                        "Tipo de Contenedor: CM001        Matricula: ABCU1234567           " + kTituloLargo +
                        "REMOLQUES" + kFinTitulo +
                        "Subtipo de Remolque: CTR004 (Caja)\\par Placa: P1                        "
                        "\\par Subtipo de Remolque: CTR021      Placa: P2                        "},
        // 3.1: each container has its own trailers.
        CasoSeccion{"Maritimo31", Complemento(31, "Version=\"3.1\"",
                                              EnMercancias(
                                                  "<cp:TransporteMaritimo Matricula=\"M2\"><cp:Contenedor "
                                                  "TipoContenedor=\"CM011\"><cp:RemolquesCCP><cp:RemolqueCCP "
                                                  "SubTipoRemCCP=\"CTR021\" PlacaCCP=\"P3\"/></cp:RemolquesCCP>"
                                                  "</cp:Contenedor></cp:TransporteMaritimo>")),
                    GeneracionCartaPorte::V40, LeeMaritimo,
                    kTituloCorto + "TRANSPORTE MARITIMO" + kFinTitulo + "Matricula: M2                    " +
                        kTituloLargo + "CONTENEDOR" + kFinTitulo + "Tipo de Contenedor: CM011        " +
                        kTituloLargo + "REMOLQUES DEL CONTENEDOR" + kFinTitulo +
                        "Subtipo de Remolque: CTR021      Placa: P3                        "},
        // 2.0's maritime certificate, which 3.0 dropped; the 3.3 report prints it.
        CasoSeccion{"CertificadoITC20", Complemento(20, "Version=\"2.0\"",
                                                    EnMercancias("<cp:TransporteMaritimo NumCertITC=\"ITC-1\"/>")),
                    GeneracionCartaPorte::V33, LeeMaritimo,
                    kTituloCorto + "TRANSPORTE MARITIMO" + kFinTitulo + "Certificado ITC: ITC-1           "},
        CasoSeccion{"Aereo", Complemento(30, "Version=\"3.0\"",
                                         EnMercancias("<cp:TransporteAereo PermSCT=\"TPTA01\" NumPermisoSCT=\"A1\" "
                                                      "NumeroGuia=\"G1\" CodigoTransportista=\"CA001\"/>")),
                    GeneracionCartaPorte::V40, LeeAereo,
                    kTituloCorto + "TRANSPORTE AEREO" + kFinTitulo +
                        "Permiso SCT: TPTA01              Numero de Permiso SCT: A1        Numero de Guia: G1\\par "
                        "Codigo Transportista: CA001      "},
        // Rights of way and a car's containers one to a line; the car's own cells in the grid.
        CasoSeccion{"Ferroviario", Complemento(30, "Version=\"3.0\"",
                                               EnMercancias(
                                                   "<cp:TransporteFerroviario TipoDeServicio=\"TS01\" "
                                                   "TipoDeTrafico=\"TT01\"><cp:DerechosDePaso TipoDerechoDePaso="
                                                   "\"CDP101\" KilometrajePagado=\"10\"/><cp:DerechosDePaso "
                                                   "TipoDerechoDePaso=\"CDP102\" KilometrajePagado=\"20\"/><cp:Carro "
                                                   "TipoCarro=\"TC01\" MatriculaCarro=\"C1\" GuiaCarro=\"G1\" "
                                                   "ToneladasNetasCarro=\"5\"><cp:Contenedor TipoContenedor=\"TC02\" "
                                                   "PesoContenedorVacio=\"1.5\" PesoNetoMercancia=\"3\"/></cp:Carro>"
                                                   "</cp:TransporteFerroviario>")),
                    GeneracionCartaPorte::V40, LeeFerroviario,
                    kTituloCorto + "TRANSPORTE FERROVIARIO" + kFinTitulo +
                        "Tipo de Servicio: TS01 (Carros Ferroviarios)\\par Tipo de Trafico: TT01            " +
                        kTituloLargo + "DERECHOS DE PASO" + kFinTitulo +
                        "Derecho de Paso: CDP101          Kilometraje Pagado: 10           "
                        "\\par Derecho de Paso: CDP102          Kilometraje Pagado: 20           " +
                        kTituloLargo + "CARRO" + kFinTitulo +
                        "Tipo de Carro: TC01              Matricula: C1                    Guia: G1\\par "
                        "Toneladas Netas: 5               " +
                        kTituloLargo + "CONTENEDORES DEL CARRO" + kFinTitulo +
                        "Tipo de Contenedor: TC02         Peso Vacio: 1.5                  Peso Neto Mercancia: 3\\par "},
        // A section the complement does not have: no text, so the template keeps its own.
        CasoSeccion{"SinMaritimo", Complemento(31, "Version=\"3.1\"", EnMercancias("<cp:Mercancia/>")),
                    GeneracionCartaPorte::V40, LeeMaritimo, std::nullopt}),
    [](const ::testing::TestParamInfo<CasoSeccion>& info) { return std::string(info.param.nombre); });

// The means of transport in the order of the complement's schema, whichever are present.
TEST(TextosCartaPorte, MediosDeTransporte) {
  struct Caso {
    std::string mercancias;
    std::string medios;
  };
  // The first case has no means of transport and expects an empty string, not the base.
  const Caso casos[] = {
      {"", ""},
      {"<cp:TransporteAereo PermSCT=\"TPTA01\"/>", "TRANSPORTE AEREO"},
      {"<cp:Autotransporte PermSCT=\"TPAF01\"/><cp:TransporteFerroviario TipoDeServicio=\"TS01\"/>",
       "AUTOTRANSPORTE, TRANSPORTE FERROVIARIO"},
      // Without PermSCT the road transport is not printed, so it is not named either.
      {"<cp:Autotransporte NumPermisoSCT=\"1\"/><cp:TransporteMaritimo Matricula=\"M\"/>", "TRANSPORTE MARITIMO"},
      {"<cp:Autotransporte PermSCT=\"TPAF01\"/><cp:TransporteMaritimo/><cp:TransporteAereo/>"
       "<cp:TransporteFerroviario/>",
       "AUTOTRANSPORTE, TRANSPORTE MARITIMO, TRANSPORTE AEREO, TRANSPORTE FERROVIARIO"},
  };
  const Catalogo cat = catalogo();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.mercancias);
    TCartaPorte cp;
    cp.SetCartaPorte(Complemento(30, "Version=\"3.0\"", EnMercancias(c.mercancias)));
    // An element with no attributes still counts, as the last case shows, except road transport,
    // which needs PermSCT.
    EXPECT_EQ(TextosCartaPorte(cp.Datos(), cat, GeneracionCartaPorte::V40).MediosDeTransporte, c.medios);
  }
}

// ---------------------------------------------------------------------------------------
// Page, image and parameters

enum class Plantilla { Completa, SinQR, SinPagina };

struct CasoMotor {
  const char* nombre;
  const char* archivo;
  Plantilla plantilla;
  // Passed to ImprimeCartaPorte as whether the document is stamped.
  bool tieneTimbre;
  GeneracionCartaPorte generacion;
  bool imagen;          // is the QR set?
  bool autotransporte;  // are CveTransporteTitle / CveTransporte set?
  // Which of "TransporteMaritimo", "TransporteAereo", "TransporteFerroviario" are set.
  std::vector<std::string> otrosMedios = {};
};

class Motor : public ::testing::TestWithParam<CasoMotor> {};

TEST_P(Motor, PaginaImagenYParametros) {
  const CasoMotor& c = GetParam();
  Documento doc(c.archivo);
  const Catalogo cat = catalogo();
  TCodigoDeBarras qr;
  MotorGrabador motor;
  // SinPagina registers neither the page nor the QR bitmap, SinQR only the page, and Completa
  // both.
  if (c.plantilla != Plantilla::SinPagina) motor.conPagina();
  if (c.plantilla == Plantilla::Completa) motor.conQR();
  // The stamp's date from the loaded document, which the QR text must carry.
  const std::string fecha = doc.cfd.Timbre.Datos().FechaTimbrado();

  ImprimeCartaPorte(motor, doc.cp(), fecha, c.tieneTimbre, cat, qr, c.generacion, kMain);

  if (c.plantilla == Plantilla::SinPagina) {
    EXPECT_TRUE(motor.paginas.empty());
  } else {
    // A single page list: the main page, then the Carta Porte page.
    ASSERT_EQ(motor.paginas.size(), 1u);
    EXPECT_EQ(motor.paginas[0], (std::vector<std::string>{kMain, kPagina}));
  }

  // In the cases below, the image is expected only when the template has both components, the
  // document counts as stamped, the report is V40 and there are locations; each other case lacks
  // one of these.
  if (c.imagen) {
    ASSERT_EQ(motor.imagenes.size(), 1u);
    EXPECT_EQ(motor.imagenes[0].first, kPagina + ".QRCodeCP");
    const report::Image& img = motor.imagenes[0].second;
    ASSERT_TRUE(img.valid());
    EXPECT_EQ(img.width, 200);
    EXPECT_EQ(img.height, 200);
    // The symbol of the complement's id, the first location's date and the stamp's date.
    EXPECT_EQ(qr.QRCode.code,
              "https://verificacfdi.facturaelectronica.sat.gob.mx/verificaccp/default.aspx"
              "?IdCCP=CCC5B0D1-1A2B-4C3D-8E9F-0123456789AB&FechaOrig=2024-03-01T08:00:00"
              "&FechaTimb=2024-03-01T07:30:00");
    // A separate encoder, fed the same three values, gives the pixels and modules to compare
    // against.
    TCodigoDeBarras esperado;
    ASSERT_TRUE(esperado.QRCodeCP("CCC5B0D1-1A2B-4C3D-8E9F-0123456789AB", "2024-03-01T08:00:00",
                                  "2024-03-01T07:30:00"));
    EXPECT_EQ(img.gray, esperado.BMP.pixels());
    // And the symbol's modules, which the engine prints in the pixels' place.
    EXPECT_EQ(img.modules, esperado.NumeroDeModulos());
    EXPECT_EQ(img.moduleGray, esperado.Modulos());
  } else {
    EXPECT_TRUE(motor.imagenes.empty());
  }

  // The complement's version first, for the page's title.
  std::vector<std::string> nombres = {"VersionCartaPorte", "Header", "Ubicaciones", "Mercancias", "Mercancia"};
  if (c.autotransporte) {
    nombres.push_back("CveTransporteTitle");
    nombres.push_back("CveTransporte");
  }
  nombres.insert(nombres.end(), c.otrosMedios.begin(), c.otrosMedios.end());
  // MediosDeTransporte is expected only when some means of transport is set.
  if (c.autotransporte || !c.otrosMedios.empty()) nombres.push_back("MediosDeTransporte");
  nombres.push_back("FiguraTransporte");
  nombres.push_back("CartaPorteCompleta");
  // Comparing the whole list catches extra, missing and repeated names.
  EXPECT_EQ(motor.nombresDeParametros(), nombres);
  if (c.autotransporte) {
    EXPECT_EQ(*motor.parametro("CveTransporteTitle"), "AUTOTRANSPORTE");
  }

  // The texts are those TextosCartaPorte builds (checked cell by cell above).
  Documento otro(c.archivo);
  const TTextosCartaPorte t = TextosCartaPorte(otro.cp(), cat, c.generacion);
  EXPECT_EQ(*motor.parametro("Header"), t.Header);
  EXPECT_EQ(*motor.parametro("Ubicaciones"), t.Ubicaciones);
  EXPECT_EQ(*motor.parametro("Mercancias"), t.Mercancias);
  EXPECT_EQ(*motor.parametro("Mercancia"), t.Mercancia);
  if (c.autotransporte) {
    EXPECT_EQ(*motor.parametro("CveTransporte"), *t.CveTransporte);
  }
  // Each optional transport text is checked only when it was built; its absence is already covered
  // by the name list.
  for (const auto& [nombre, texto] : {std::pair{"TransporteMaritimo", &t.TransporteMaritimo},
                                      std::pair{"TransporteAereo", &t.TransporteAereo},
                                      std::pair{"TransporteFerroviario", &t.TransporteFerroviario}}) {
    if (*texto) {
      ASSERT_NE(motor.parametro(nombre), nullptr) << nombre;
      EXPECT_EQ(*motor.parametro(nombre), **texto);
    }
  }
  if (c.autotransporte || !c.otrosMedios.empty()) {
    EXPECT_EQ(*motor.parametro("MediosDeTransporte"), t.MediosDeTransporte);
  }
  EXPECT_EQ(*motor.parametro("FiguraTransporte"), t.FiguraTransporte);
  EXPECT_EQ(*motor.parametro("CartaPorteCompleta"), t.CartaPorteCompleta);

  // Page and image come before the texts.
  std::vector<std::string> orden;
  if (c.plantilla != Plantilla::SinPagina) orden.push_back("pages");
  if (c.imagen) orden.push_back("image");
  // One "param" per expected name, all after the page list and the image.
  orden.insert(orden.end(), nombres.size(), "param");
  EXPECT_EQ(motor.eventos, orden);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Motor,
    ::testing::Values(
        CasoMotor{"Completo", "cfdi40_cp30.xml", Plantilla::Completa, true,
                  GeneracionCartaPorte::V40, true, true},
        CasoMotor{"CartaPorte31", "cfdi40_cp31.xml", Plantilla::Completa, true,
                  GeneracionCartaPorte::V40, true, true},
        CasoMotor{"SinTimbre", "cfdi40_cp30.xml", Plantilla::Completa, false,
                  GeneracionCartaPorte::V40, false, true},
        CasoMotor{"PlantillaSinQR", "cfdi40_cp30.xml", Plantilla::SinQR, true,
                  GeneracionCartaPorte::V40, false, true},
        CasoMotor{"PlantillaSinPagina", "cfdi40_cp30.xml", Plantilla::SinPagina, true,
                  GeneracionCartaPorte::V40, false, true},
        CasoMotor{"Reporte33SinQR", "cfdi40_cp30.xml", Plantilla::Completa, true,
                  GeneracionCartaPorte::V33, false, true},
        // No location: no QR, the texts are still set; no road transport: its two
        // parameters are left to the template; the air transport has its own.
        CasoMotor{"SinUbicacionesNiAutotransporte", "cfdi40_cp30_sin_ubicaciones.xml",
                  Plantilla::Completa, true, GeneracionCartaPorte::V40, false, false, {"TransporteAereo"}},
        // By sea, air and rail, without road transport.
        CasoMotor{"Multimodal", "cfdi40_cp31_multimodal.xml", Plantilla::SinQR, true,
                  GeneracionCartaPorte::V40, false, false,
                  {"TransporteMaritimo", "TransporteAereo", "TransporteFerroviario"}}),
    [](const ::testing::TestParamInfo<CasoMotor>& info) { return std::string(info.param.nombre); });

// A page list set earlier (an addenda page, say) is replaced, not extended.
TEST(ImprimeCartaPorte, ReplacesPageList) {
  Documento doc("cfdi40_cp30.xml");
  const Catalogo cat = catalogo();
  TCodigoDeBarras qr;
  MotorGrabador motor;
  motor.conPagina();
  // Sets a page list before the module runs, as an earlier step might.
  motor.setPageList({kMain, "Report2.Addenda"});
  ImprimeCartaPorte(motor, doc.cp(), "2024-03-01T07:30:00", true, cat, qr,
                    GeneracionCartaPorte::V40, kMain);
  // Two lists are recorded, the test's own and the module's. The last one is exactly the main and
  // Carta Porte pages, with the addenda page gone.
  ASSERT_EQ(motor.paginas.size(), 2u);
  EXPECT_EQ(motor.paginas.back(), (std::vector<std::string>{kMain, kPagina}));
}

// Without an IdCCP (a 2.0 complement) there is nothing to verify: no QR code, even on a
// stamped document with locations and a template that has the bitmap.
TEST(ImprimeCartaPorte, NoQRWithoutIdCCP) {
  // A 2.0 root with a location date but no IdCCP.
  TCartaPorte cp;
  cp.SetCartaPorte(
      "<cartaporte20:CartaPorte xmlns:cartaporte20=\"http://www.sat.gob.mx/CartaPorte20\" "
      "Version=\"2.0\" TranspInternac=\"No\"><cartaporte20:Ubicaciones>"
      "<cartaporte20:Ubicacion TipoUbicacion=\"Origen\" FechaHoraSalidaLlegada=\"2021-11-01T01:23:59\"/>"
      "</cartaporte20:Ubicaciones></cartaporte20:CartaPorte>");
  const Catalogo cat = catalogo();
  TCodigoDeBarras qr;
  MotorGrabador motor;
  motor.conPagina();
  motor.conQR();
  // Stamped, with a stamp date and the V40 report, so every other QR condition is met.
  ImprimeCartaPorte(motor, cp.Datos(), "2021-11-01T02:00:00", true, cat, qr,
                    GeneracionCartaPorte::V40, kMain);
  EXPECT_TRUE(motor.imagenes.empty());
  // The page is still set without the image.
  EXPECT_EQ(motor.paginas.size(), 1u);
  ASSERT_NE(motor.parametro("Ubicaciones"), nullptr);
  EXPECT_NE(motor.parametro("Ubicaciones")->find("Fecha Salida o Llegada: 2021-11-01T01:23:59"),
            std::string::npos);
}

// The template names a component of the wrong kind: the run ends with the engine's
// invalid-type error, before any parameter is set.
TEST(ImprimeCartaPorte, WrongComponentKindsEndTheRun) {
  // The kind the template reports for the page and for the QR bitmap.
  struct Caso {
    ComponentKind pagina, qr;
  };
  // In the first case the page name is a bitmap; in the second the page is right and the QR name
  // is some other kind.
  for (const Caso c : {Caso{ComponentKind::Bitmap, ComponentKind::Absent},
                       Caso{ComponentKind::Page, ComponentKind::Other}}) {
    Documento doc("cfdi40_cp30.xml");
    const Catalogo cat = catalogo();
    TCodigoDeBarras qr;
    MotorGrabador motor;
    motor.conPagina(c.pagina);
    // Absent is left unregistered, which findComponent also answers as Absent.
    if (c.qr != ComponentKind::Absent) motor.conQR(c.qr);
    EXPECT_THROW(ImprimeCartaPorte(motor, doc.cp(), "2024-03-01T07:30:00", true, cat, qr,
                                   GeneracionCartaPorte::V40, kMain),
                 report::InvalidComponentType);
    // The kinds are checked before any setParam call.
    EXPECT_TRUE(motor.parametros.empty());
  }
}

}  // namespace
}  // namespace tz
