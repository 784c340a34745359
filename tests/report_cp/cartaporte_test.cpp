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

const std::string kDatos = TEZMORA_TEST_DATA "/cartaporte/";
const std::string kMain = "Report2.MainPage";
const std::string kPagina = "Report2.CartaPorte";

// Records what the module hands to the engine; the template's components are whatever the
// test puts in `componentes`.
class MotorGrabador : public report::Engine {
 public:
  std::map<std::pair<std::string, std::string>, ComponentKind> componentes;  // (root, name)
  std::vector<std::string> eventos;
  std::vector<std::vector<std::string>> paginas;
  std::vector<std::pair<std::string, report::Image>> imagenes;  // "page.name", image
  std::vector<std::pair<std::string, std::string>> parametros;

  void conPagina(ComponentKind k = ComponentKind::Page) { componentes[{"", kPagina}] = k; }
  void conQR(ComponentKind k = ComponentKind::Bitmap) { componentes[{kPagina, "QRCodeCP"}] = k; }

  const std::string* parametro(const std::string& nombre) const {
    for (const auto& [n, v] : parametros)
      if (n == nombre) return &v;
    return nullptr;
  }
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
    eventos.push_back("image");
    imagenes.emplace_back(page + "." + name, image);
  }
  void setPageList(const std::vector<std::string>& pages) override {
    eventos.push_back("pages");
    paginas.push_back(pages);
  }
  void setConnectionName(const std::string&, const std::string&) override {}
  bool selectPrinter(const std::string&) override { return false; }
  void setParam(const std::string& name, const std::string& value) override {
    eventos.push_back("param");
    parametros.emplace_back(name, value);
  }
  void execute() override {}
  void close() override {}
};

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
const std::string kMercancias40 =
    "\\par\\cf2\\fs25\\b MERCANCIAS\\b0\\cf1\\fs18\\par "
    "Peso Bruto Total: 1500.0         "
    "Unidad de Peso: KGM              "
    "Peso Neto Total: 1400.0\\par "
    "Numero Total de Mercancias: 2    "
    "Cargo Por Tasacion: $ 1,234.50   "
    "\\par Logistica Inversa Recoleccion Devolucion: Sí\\par "
    ;
const std::string kMercancias33 =
    "\\par\\cf2\\fs25\\b MERCANCIAS\\b0\\cf1\\fs18\\par "
    "Peso Bruto Total: 1500.0         "
    "Unidad de Peso: KGM              "
    "Peso Neto Total: 1400.0\\par "
    "Numero Total de Mercancias: 2    "
    "Cargo Por Tasacion: $ 1,234.50   "
    ;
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

struct Documento {
  TCFD40 cfd;
  explicit Documento(const std::string& archivo) {
    if (!cfd.LoadFromFile(kDatos + archivo)) throw std::runtime_error("cannot load " + archivo);
    if (!cfd.TieneCartaPorte()) throw std::runtime_error("no Carta Porte in " + archivo);
    cfd.TieneTimbre();  // loads the stamp, for its FechaTimbrado
  }
  cartaporte30::TXMLCartaPorte cp() const { return cfd.CartaPorte.Datos(); }
};

Catalogo catalogo() { return Catalogo(kDatos + "Catalogo.ini"); }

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
  GeneracionCartaPorte generacion;
  std::string header, ubicaciones, mercancias, mercancia, cveTransporte, figuraTransporte;
};

class Textos : public ::testing::TestWithParam<CasoTextos> {};

TEST_P(Textos, CadaGrupo) {
  const CasoTextos& c = GetParam();
  Documento doc(c.archivo);
  const Catalogo cat = catalogo();
  const TTextosCartaPorte t = TextosCartaPorte(doc.cp(), cat, c.generacion);
  EXPECT_EQ(t.Header, B() + c.header);
  EXPECT_EQ(t.Ubicaciones, B() + c.ubicaciones);
  EXPECT_EQ(t.Mercancias, B() + c.mercancias);
  EXPECT_EQ(t.Mercancia, B() + c.mercancia);
  ASSERT_TRUE(t.CveTransporte.has_value());
  EXPECT_EQ(*t.CveTransporte, B() + c.cveTransporte);
  EXPECT_EQ(t.FiguraTransporte, B() + c.figuraTransporte);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, Textos,
    ::testing::Values(
        CasoTextos{"CartaPorte30", "cfdi40_cp30.xml", GeneracionCartaPorte::V40, kHeader40,
                   kUbicaciones, kMercancias40, kMercancia40, kCveTransporte40, kFiguraTransporte},
        // 3.1 prints like 3.0; its customs regimes are not shown.
        CasoTextos{"CartaPorte31", "cfdi40_cp31.xml", GeneracionCartaPorte::V40,
                   conVersion31(kHeader40), kUbicaciones, kMercancias40, kMercancia40,
                   kCveTransporte40, kFiguraTransporte},
        // The 3.3 report leaves out the newer cells, and with them their place in the grid.
        CasoTextos{"Subconjunto33", "cfdi40_cp30.xml", GeneracionCartaPorte::V33, kHeader33,
                   kUbicaciones, kMercancias33, kMercancia33, kCveTransporte33, kFiguraTransporte}),
    [](const ::testing::TestParamInfo<CasoTextos>& info) { return std::string(info.param.nombre); });

// Only the two header attributes present: two padded cells and nothing after them.
TEST(TextosCartaPorte, HeaderWithTwoCells) {
  TCartaPorte cp;
  cp.SetCartaPorte(
      "<cartaporte30:CartaPorte xmlns:cartaporte30=\"http://www.sat.gob.mx/CartaPorte30\" "
      "TranspInternac=\"No\" TotalDistRec=\"12\"/>");
  const Catalogo cat = catalogo();
  const TTextosCartaPorte t = TextosCartaPorte(cp.Datos(), cat, GeneracionCartaPorte::V40);
  EXPECT_EQ(t.Header, B() + "Transporte Internacional: No     Total Distancia Recorrida: 12    ");
  // Nothing else present: the texts without a repeated element are the base alone, the
  // goods summary is its title, and there is no road transport.
  EXPECT_EQ(t.Ubicaciones, B());
  EXPECT_EQ(t.Mercancias, B() + "\\par\\cf2\\fs25\\b MERCANCIAS\\b0\\cf1\\fs18\\par ");
  EXPECT_EQ(t.Mercancia, B());
  EXPECT_FALSE(t.CveTransporte.has_value());
  EXPECT_EQ(t.FiguraTransporte, B());
}

// A road transport without PermSCT counts as none, whatever else it carries.
TEST(TextosCartaPorte, AutotransporteWithoutPermSCT) {
  TCartaPorte cp;
  cp.SetCartaPorte(
      "<cartaporte30:CartaPorte xmlns:cartaporte30=\"http://www.sat.gob.mx/CartaPorte30\">"
      "<cartaporte30:Mercancias><cartaporte30:Autotransporte NumPermisoSCT=\"1\">"
      "<cartaporte30:IdentificacionVehicular PlacaVM=\"501AAA\"/>"
      "</cartaporte30:Autotransporte></cartaporte30:Mercancias></cartaporte30:CartaPorte>");
  const Catalogo cat = catalogo();
  EXPECT_FALSE(TextosCartaPorte(cp.Datos(), cat, GeneracionCartaPorte::V40).CveTransporte);
}

// ---------------------------------------------------------------------------------------
// Page, image and parameters

enum class Plantilla { Completa, SinQR, SinPagina };

struct CasoMotor {
  const char* nombre;
  const char* archivo;
  Plantilla plantilla;
  bool tieneTimbre;
  GeneracionCartaPorte generacion;
  bool imagen;          // is the QR set?
  bool autotransporte;  // are CveTransporteTitle / CveTransporte set?
};

class Motor : public ::testing::TestWithParam<CasoMotor> {};

TEST_P(Motor, PaginaImagenYParametros) {
  const CasoMotor& c = GetParam();
  Documento doc(c.archivo);
  const Catalogo cat = catalogo();
  TCodigoDeBarras qr;
  MotorGrabador motor;
  if (c.plantilla != Plantilla::SinPagina) motor.conPagina();
  if (c.plantilla == Plantilla::Completa) motor.conQR();
  const std::string fecha = doc.cfd.Timbre.Datos().FechaTimbrado();

  ImprimeCartaPorte(motor, doc.cp(), fecha, c.tieneTimbre, cat, qr, c.generacion, kMain);

  if (c.plantilla == Plantilla::SinPagina) {
    EXPECT_TRUE(motor.paginas.empty());
  } else {
    ASSERT_EQ(motor.paginas.size(), 1u);
    EXPECT_EQ(motor.paginas[0], (std::vector<std::string>{kMain, kPagina}));
  }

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
    TCodigoDeBarras esperado;
    ASSERT_TRUE(esperado.QRCodeCP("CCC5B0D1-1A2B-4C3D-8E9F-0123456789AB", "2024-03-01T08:00:00",
                                  "2024-03-01T07:30:00"));
    EXPECT_EQ(img.gray, esperado.BMP.pixels());
  } else {
    EXPECT_TRUE(motor.imagenes.empty());
  }

  std::vector<std::string> nombres = {"Header", "Ubicaciones", "Mercancias", "Mercancia"};
  if (c.autotransporte) {
    nombres.push_back("CveTransporteTitle");
    nombres.push_back("CveTransporte");
  }
  nombres.push_back("FiguraTransporte");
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
  EXPECT_EQ(*motor.parametro("FiguraTransporte"), t.FiguraTransporte);

  // Page and image come before the texts.
  std::vector<std::string> orden;
  if (c.plantilla != Plantilla::SinPagina) orden.push_back("pages");
  if (c.imagen) orden.push_back("image");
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
        // parameters are left to the template.
        CasoMotor{"SinUbicacionesNiAutotransporte", "cfdi40_cp30_sin_ubicaciones.xml",
                  Plantilla::Completa, true, GeneracionCartaPorte::V40, false, false}),
    [](const ::testing::TestParamInfo<CasoMotor>& info) { return std::string(info.param.nombre); });

// A page list set earlier (an addenda page, say) is replaced, not extended.
TEST(ImprimeCartaPorte, ReplacesPageList) {
  Documento doc("cfdi40_cp30.xml");
  const Catalogo cat = catalogo();
  TCodigoDeBarras qr;
  MotorGrabador motor;
  motor.conPagina();
  motor.setPageList({kMain, "Report2.Addenda"});
  ImprimeCartaPorte(motor, doc.cp(), "2024-03-01T07:30:00", true, cat, qr,
                    GeneracionCartaPorte::V40, kMain);
  ASSERT_EQ(motor.paginas.size(), 2u);
  EXPECT_EQ(motor.paginas.back(), (std::vector<std::string>{kMain, kPagina}));
}

// Without an IdCCP (a 2.0 complement) there is nothing to verify: no QR code, even on a
// stamped document with locations and a template that has the bitmap.
TEST(ImprimeCartaPorte, NoQRWithoutIdCCP) {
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
  ImprimeCartaPorte(motor, cp.Datos(), "2021-11-01T02:00:00", true, cat, qr,
                    GeneracionCartaPorte::V40, kMain);
  EXPECT_TRUE(motor.imagenes.empty());
  EXPECT_EQ(motor.paginas.size(), 1u);
  ASSERT_NE(motor.parametro("Ubicaciones"), nullptr);
  EXPECT_NE(motor.parametro("Ubicaciones")->find("Fecha Salida o Llegada: 2021-11-01T01:23:59"),
            std::string::npos);
}

// The template names a component of the wrong kind: the run ends with the engine's
// invalid-type error, before any parameter is set.
TEST(ImprimeCartaPorte, WrongComponentKindsEndTheRun) {
  struct Caso {
    ComponentKind pagina, qr;
  };
  for (const Caso c : {Caso{ComponentKind::Bitmap, ComponentKind::Absent},
                       Caso{ComponentKind::Page, ComponentKind::Other}}) {
    Documento doc("cfdi40_cp30.xml");
    const Catalogo cat = catalogo();
    TCodigoDeBarras qr;
    MotorGrabador motor;
    motor.conPagina(c.pagina);
    if (c.qr != ComponentKind::Absent) motor.conQR(c.qr);
    EXPECT_THROW(ImprimeCartaPorte(motor, doc.cp(), "2024-03-01T07:30:00", true, cat, qr,
                                   GeneracionCartaPorte::V40, kMain),
                 report::InvalidComponentType);
    EXPECT_TRUE(motor.parametros.empty());
  }
}

}  // namespace
}  // namespace tz
