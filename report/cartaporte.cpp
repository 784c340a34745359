#include "report/cartaporte.h"

#include <utility>
#include <vector>

#include "binding/cartaporte31.h"
#include "qr/codigo_de_barras.h"
#include "report/engine.h"
#include "report/imagen.h"
#include "report/nodos.h"
#include "util/catalogo.h"
#include "util/importe.h"
#include "util/texto.h"
#include "util/utf.h"

namespace tz {

namespace {
constexpr std::string_view kAntesTitulo = "\\par\\cf2\\fs25\\b ";
constexpr std::string_view kAntesTituloEnLinea = "\\par\\par\\cf2\\fs25\\b ";
constexpr std::string_view kDespuesTitulo = "\\b0\\cf1\\fs18\\par ";
constexpr std::string_view kFinLinea = "\\par ";

// The means of transport: the title of each one's section, also listed in
// "MediosDeTransporte" ("AUTOTRANSPORTE" is "CveTransporteTitle" as well).
constexpr const char* kAutotransporte = "AUTOTRANSPORTE";
constexpr const char* kMaritimo = "TRANSPORTE MARITIMO";
constexpr const char* kAereo = "TRANSPORTE AEREO";
constexpr const char* kFerroviario = "TRANSPORTE FERROVIARIO";
}  // namespace

std::string EscapaRTF(std::string_view texto) {
  std::string out;
  out.reserve(texto.size());
  for (char ch : texto) {
    if (ch == '\\' || ch == '{' || ch == '}') out.push_back('\\');
    out.push_back(ch);
  }
  return out;
}

void TRejillaRTF::Reinicia() {
  r_.assign(kBase);
  c_ = 1;
}

void TRejillaRTF::AgregaCampoRTF(std::string_view etiqueta, std::string_view valor) {
  if (etiqueta == kTitulo) {
    r_.append(c_ == 1 ? kAntesTitulo : kAntesTituloEnLinea);
    r_.append(EscapaRTF(valor));
    r_.append(kDespuesTitulo);
    c_ = 1;
    return;
  }
  if (valor.empty()) return;

  std::string s;
  s.reserve(etiqueta.size() + 2 + valor.size());
  s.append(etiqueta).append(": ").append(valor);

  if (utf16Length(s) >= static_cast<std::size_t>(kAnchoCelda)) {
    if (c_ != 1) r_.append(kFinLinea);
    r_.append(EscapaRTF(s));
    r_.append(kFinLinea);
    c_ = 1;
    return;
  }
  r_.append(EscapaRTF(c_ == 3 ? s : RellenaDerecha(s, kAnchoCelda)));
  if (++c_ > 3) {
    r_.append(kFinLinea);
    c_ = 1;
  }
}

void TRejillaRTF::NuevaLinea() {
  if (c_ == 1) return;
  r_.append(kFinLinea);
  c_ = 1;
}

namespace {

namespace cp = cartaporte30;
namespace cp31 = cartaporte31;

// Builds one text after the other, resetting the grid for each, and all of them in one
// grid that is never reset: the whole complement as one text.
class Constructor {
 public:
  Constructor(const Catalogo& catalogo, GeneracionCartaPorte generacion)
      : catalogo_(catalogo), v40_(generacion == GeneracionCartaPorte::V40) {}

  void Nuevo() { r_.Reinicia(); }
  void NuevaLinea() {
    r_.NuevaLinea();
    todo_.NuevaLinea();
  }
  std::string Texto() const { return r_.Texto(); }
  const std::string& Todo() const { return todo_.Texto(); }

  void Titulo(std::string_view titulo) { Campo(TRejillaRTF::kTitulo, titulo); }
  void Campo(std::string_view etiqueta, std::string_view valor) {
    r_.AgregaCampoRTF(etiqueta, valor);
    todo_.AgregaCampoRTF(etiqueta, valor);
  }
  // Cells the 3.3 report does not print.
  void Campo40(std::string_view etiqueta, const std::string& valor) {
    if (v40_) Campo(etiqueta, valor);
  }
  void Cat(std::string_view etiqueta, std::string_view seccion, const std::string& valor) {
    Campo(etiqueta, DescripcionCatalogo(catalogo_, seccion, valor));
  }
  void Dinero(std::string_view etiqueta, const std::string& valor) {
    Campo(etiqueta, FormatoMonedaTexto(valor));
  }
  bool v40() const { return v40_; }

  template <class Domicilio>
  void Domicilio_(const Domicilio& d) {
    if (d.Pais().empty()) return;
    Titulo("DOMICILIO");
    Campo("Calle", d.Calle());
    Campo("Numero Exterior", d.NumeroExterior());
    Campo("Numero Interior", d.NumeroInterior());
    Campo("Colonia", d.Colonia());
    Campo("Localidad", d.Localidad());
    Campo("Referencia", d.Referencia());
    Campo("Municipio", d.Municipio());
    Campo("Estado", d.Estado());
    Campo("Pais", d.Pais());
    Campo("Codigo Postal", d.CodigoPostal());
  }

 private:
  const Catalogo& catalogo_;
  bool v40_;
  TRejillaRTF r_, todo_;
};

std::string Header(Constructor& t, const cp::TXMLCartaPorte& c) {
  t.Nuevo();
  t.Campo40("Version del Complemento de la Carta Porte", c.Version());
  t.Campo40("idCCP", c.IdCCP());
  t.Campo("Transporte Internacional", c.TranspInternac());
  t.Campo40("Regimen Aduanero", c.RegimenAduanero());
  t.Campo("Entrada o Salida de Mercancia", c.EntradaSalidaMerc());
  t.Campo("Pais Origen o Destino", c.PaisOrigenDestino());
  t.Cat("Via Entrada o Salida", "CveTransporte", c.ViaEntradaSalida());
  t.Campo("Total Distancia Recorrida", c.TotalDistRec());
  t.Campo40("Registro ISTMO", c.RegistroISTMO());
  t.Campo40("Ubicacion Polo Origen", c.UbicacionPoloOrigen());
  t.Campo40("Ubicacion Polo Destino", c.UbicacionPoloDestino());
  // 3.1 lists the customs regimes where 3.0 had the one RegimenAduanero above.
  if (t.v40()) {
    if (const xml::TXMLNode nodo = reporte::Hijo(c, "RegimenesAduaneros")) {
      const cp31::TXMLCartaPorte_RegimenesAduaneros regimenes(nodo);
      t.Titulo("REGIMENES ADUANEROS");
      for (int i = 0, n = regimenes.Count(); i < n; ++i)
        t.Cat("Regimen Aduanero", "RegimenAduanero", regimenes.RegimenAduaneroCCP(i).RegimenAduanero());
    }
  }
  return t.Texto();
}

std::string Ubicaciones(Constructor& t, const cp::TXMLCartaPorte& c) {
  t.Nuevo();
  const auto ubicaciones = c.Ubicaciones();
  for (int i = 0, n = ubicaciones.Count(); i < n; ++i) {
    const auto u = ubicaciones.Ubicacion(i);
    t.Titulo("UBICACION");
    t.Campo("Tipo de Ubicacion", u.TipoUbicacion());
    t.Campo("ID Ubicacion", u.IDUbicacion());
    t.Campo("RFC Remite o Destino", u.RFCRemitenteDestinatario());
    t.Campo("Nombre Remite o Destino", u.NombreRemitenteDestinatario());
    t.Campo("Numero de Registro Fiscal", u.NumRegIdTrib());
    t.Campo("Residencia Fiscal", u.ResidenciaFiscal());
    t.Campo("Numero de Estacion", u.NumEstacion());
    t.Campo("Nombre Estacion", u.NombreEstacion());
    t.Campo("Navegacion Trafico", u.NavegacionTrafico());
    t.Campo("Fecha Salida o Llegada", u.FechaHoraSalidaLlegada());
    t.Cat("Tipo de Estacion", "TipoEstacion", u.TipoEstacion());
    t.Campo("Distancia Recorrida", u.DistanciaRecorrida());
    t.Domicilio_(u.Domicilio());
  }
  return t.Texto();
}

std::string Mercancias(Constructor& t, const cp::TXMLCartaPorte_Mercancias& m) {
  t.Nuevo();
  t.Titulo("MERCANCIAS");
  t.Campo("Peso Bruto Total", m.PesoBrutoTotal());
  t.Campo("Unidad de Peso", m.UnidadPeso());
  t.Campo("Peso Neto Total", m.PesoNetoTotal());
  t.Campo("Numero Total de Mercancias", m.NumTotalMercancias());
  t.Dinero("Cargo Por Tasacion", m.CargoPorTasacion());
  t.Campo40("Logistica Inversa Recoleccion Devolucion", m.LogisticaInversaRecoleccionDevolucion());
  return t.Texto();
}

std::string Mercancia(Constructor& t, const cp::TXMLCartaPorte_Mercancias& m) {
  t.Nuevo();
  const auto lista = m.Mercancia();
  for (int i = 0, n = lista.Count(); i < n; ++i) {
    const auto x = lista.Items(i);
    t.Titulo("MERCANCIA");
    t.Campo("Bienes Transportados", x.BienesTransp());
    t.Campo("Clave STCC", x.ClaveSTCC());
    t.Campo("Descripcion", x.Descripcion());
    t.Campo("Cantidad", x.Cantidad());
    t.Campo("Clave Unidad", x.ClaveUnidad());
    t.Campo("Unidad", x.Unidad());
    t.Campo("Dimensiones", x.Dimensiones());
    t.Campo("Material Peligroso", x.MaterialPeligroso());
    t.Campo("Clave Material Peligroso", x.CveMaterialPeligroso());
    t.Campo("Embalaje", x.Embalaje());
    t.Campo("Descripcion Embalaje", x.DescripEmbalaje());
    t.Campo40("Sector COFEPRIS", x.SectorCOFEPRIS());
    t.Campo40("Nombre Ingrediente Activo", x.NombreIngredienteActivo());
    t.Campo40("Nombre Quimico", x.NomQuimico());
    t.Campo40("Denominacion Generica Prod", x.DenominacionGenericaProd());
    t.Campo40("Denominacion Distintiva Prod", x.DenominacionDistintivaProd());
    t.Campo40("Fabricante", x.Fabricante());
    t.Campo40("Fecha Caducidad", x.FechaCaducidad());
    t.Campo40("Lote Medicamento", x.LoteMedicamento());
    t.Campo40("Forma Farmaceutica", x.FormaFarmaceutica());
    t.Campo40("Condiciones Especiales Transporte", x.CondicionesEspTransp());
    t.Campo40("Registro Sanitario Folio Autorizacion", x.RegistroSanitarioFolioAutorizacion());
    t.Campo40("Permiso Importacion", x.PermisoImportacion());
    t.Campo40("Folio Impo VUCEM", x.FolioImpoVUCEM());
    t.Campo40("Numero CAS", x.NumCAS());
    t.Campo40("Razon Social Emp Imp", x.RazonSocialEmpImp());
    t.Campo40("Num Reg San Plag COFEPRIS", x.NumRegSanPlagCOFEPRIS());
    t.Campo40("Datos Fabricante", x.DatosFabricante());
    t.Campo40("Datos Formulador", x.DatosFormulador());
    t.Campo40("Datos Maquilador", x.DatosMaquilador());
    t.Campo40("Uso Autorizado", x.UsoAutorizado());
    t.Campo("Peso en Kg", x.PesoEnKg());
    t.Dinero("Valor de Mercancia", x.ValorMercancia());
    t.Campo("Moneda", x.Moneda());
    t.Campo("Fraccion Arancelaria", x.FraccionArancelaria());
    t.Campo("UUID Comercio Exterior", x.UUIDComercioExt());
    t.Campo40("TipoMateria", x.TipoMateria());
    t.Campo40("DescripcionMateria", x.DescripcionMateria());

    if (t.v40()) {
      const auto docs = x.DocumentacionAduanera();
      for (int j = 0, k = docs.Count(); j < k; ++j) {
        const auto d = docs.Items(j);
        t.Titulo("DOCUMENTACION ADUANERA");
        t.Campo("Tipo Documento", d.TipoDocumento());
        t.Campo("Numero de Pedimento", d.NumPedimento());
        t.Campo("Identificacion Documento Aduanero", d.IdentDocAduanero());
        t.Campo("RFC Importador", d.RFCImpo());
      }
    }
    // 2.0's customs documents, one number each, stand where 3.0 has its documentation.
    const std::vector<xml::TXMLNode> pedimentos = reporte::Hijos(x, "Pedimentos");
    if (!pedimentos.empty()) {
      t.Titulo("PEDIMENTOS");
      for (const xml::TXMLNode& p : pedimentos) t.Campo("Pedimento", reporte::Atributo(p, "Pedimento"));
    }
    const auto guias = x.GuiasIdentificacion();
    for (int j = 0, k = guias.Count(); j < k; ++j) {
      const auto g = guias.Items(j);
      t.Titulo("GUIAS DE IDENTIFICACION");
      t.Campo("Numero", g.NumeroGuiaIdentificacion());
      t.Campo("Descripcion", g.DescripGuiaIdentificacion());
      t.Campo("Peso", g.PesoGuiaIdentificacion());
    }
    const auto cantidades = x.CantidadTransporta();
    for (int j = 0, k = cantidades.Count(); j < k; ++j) {
      const auto q = cantidades.Items(j);
      t.Titulo("CANTIDAD TRANSPORTA");
      t.Campo("Cantidad", q.Cantidad());
      t.Campo("ID Origen", q.IDOrigen());
      t.Campo("ID Destino", q.IDDestino());
      t.Cat("Clave de Transporte", "CveTransporte", q.CvesTransporte());
    }
    const auto detalle = x.DetalleMercancia();
    if (!detalle.UnidadPesoMerc().empty()) {
      t.Titulo("DETALLE MERCANCIA");
      t.Campo("Unidad de Peso", detalle.UnidadPesoMerc());
      t.Campo("Peso Bruto", detalle.PesoBruto());
      t.Campo("Peso Neto", detalle.PesoNeto());
      t.Campo("Peso Tara", detalle.PesoTara());
      t.Campo("Numero de Piezas", detalle.NumPiezas());
    }
  }
  return t.Texto();
}

std::optional<std::string> Autotransporte(Constructor& t, const cp::TXMLCartaPorte_Mercancias& m) {
  const auto a = m.Autotransporte();
  if (a.PermSCT().empty()) return std::nullopt;
  t.Nuevo();
  t.Titulo(kAutotransporte);
  t.Campo("Permiso SCT", a.PermSCT());
  t.Campo("Numero de Permiso SCT", a.NumPermisoSCT());

  const auto v = a.IdentificacionVehicular();
  t.Titulo("IDENTIFICACION VEHICULAR");
  t.Cat("Configuracion Vehicular", "ConfigAutotransporte", v.ConfigVehicular());
  t.Campo40("Peso Bruto Vehicular", v.PesoBrutoVehicular());
  t.Campo("Placa", v.PlacaVM());
  t.Campo("Año Modelo", v.AnioModeloVM());

  const auto s = a.Seguros();
  t.Titulo("SEGUROS");
  t.Campo("Aseguradora Responsabilidad Civil", s.AseguraRespCivil());
  t.Campo("Poliza Responsabilidad Civil", s.PolizaRespCivil());
  t.Campo("Aseguradora Medio Ambiente", s.AseguraMedAmbiente());
  t.Campo("Poliza Medio Ambiente", s.PolizaMedAmbiente());
  t.Campo("Aseguradora Carga", s.AseguraCarga());
  t.Campo("Poliza Carga", s.PolizaCarga());
  t.Campo("Prima Seguro", s.PrimaSeguro());

  const auto remolques = a.Remolques();
  for (int i = 0, n = remolques.Count(); i < n; ++i) {
    const auto r = remolques.Remolque(i);
    t.Titulo("REMOLQUES");
    t.Cat("Subtipo de Remolque", "SubTipoRem", r.SubTipoRem());
    t.Campo("Placa", r.Placa());
  }
  return t.Texto();
}

// The trailers of a maritime section: one line each.  3.0 has them under
// TransporteMaritimo, 3.1 under each Contenedor; the two bindings' classes differ.
template <class RemolquesCCP>
void Remolques(Constructor& t, const xml::TXMLNode& nodo, std::string_view titulo) {
  if (!nodo) return;
  const RemolquesCCP remolques(nodo);
  const int n = remolques.Count();
  if (n == 0) return;
  t.Titulo(titulo);
  for (int i = 0; i < n; ++i) {
    const auto r = remolques.RemolqueCCP(i);
    t.NuevaLinea();
    t.Cat("Subtipo de Remolque", "SubTipoRem", r.SubTipoRemCCP());
    t.Campo("Placa", r.PlacaCCP());
  }
}

std::optional<std::string> TransporteMaritimo(Constructor& t, const cp::TXMLCartaPorte_Mercancias& m) {
  const xml::TXMLNode nodo = reporte::Hijo(m, "TransporteMaritimo");
  if (!nodo) return std::nullopt;
  const cp::TXMLCartaPorte_Mercancias_TransporteMaritimo b(nodo);
  t.Nuevo();
  t.Titulo(kMaritimo);
  t.Campo("Permiso SCT", b.PermSCT());
  t.Campo("Numero de Permiso SCT", b.NumPermisoSCT());
  t.Campo("Aseguradora", b.NombreAseg());
  t.Campo("Poliza de Seguro", b.NumPolizaSeguro());
  t.Campo("Embarcacion", b.NombreEmbarc());
  t.Cat("Tipo de Embarcacion", "ConfigMaritima", b.TipoEmbarcacion());
  t.Campo("Matricula", b.Matricula());
  t.Campo("Numero OMI", b.NumeroOMI());
  t.Campo("Año Embarcacion", b.AnioEmbarcacion());
  t.Campo("Nacionalidad", b.NacionalidadEmbarc());
  t.Campo("Arqueo Bruto", b.UnidadesDeArqBruto());
  t.Cat("Tipo de Carga", "ClaveTipoCarga", b.TipoCarga());
  t.Campo("Certificado ITC", reporte::Atributo(b, "NumCertITC"));  // 2.0 only
  t.Campo("Eslora", b.Eslora());
  t.Campo("Manga", b.Manga());
  t.Campo("Calado", b.Calado());
  t.Campo("Puntal", b.Puntal());
  t.Campo("Linea Naviera", b.LineaNaviera());
  t.Campo("Agente Naviero", b.NombreAgenteNaviero());
  t.Campo("Autorizacion Naviero", b.NumAutorizacionNaviero());
  t.Campo("Numero de Viaje", b.NumViaje());
  t.Campo("Conocimiento Embarque", b.NumConocEmbarc());
  t.Campo("Permiso Temporal de Navegacion", b.PermisoTempNavegacion());

  const auto contenedores = b.Contenedor();
  for (int i = 0, n = contenedores.Count(); i < n; ++i) {
    const auto k = contenedores.Items(i);
    t.Titulo("CONTENEDOR");
    t.Cat("Tipo de Contenedor", "ContenedorMaritimo", k.TipoContenedor());
    t.Campo("Matricula", k.MatriculaContenedor());
    t.Campo("Numero de Precinto", k.NumPrecinto());
    t.Campo("IdCCP Relacionado", k.IdCCPRelacionado());
    t.Campo("Placa", k.PlacaVMCCP());
    t.Campo("Fecha de Certificacion", k.FechaCertificacionCCP());
    Remolques<cp31::TXMLCartaPorte_Mercancias_TransporteMaritimo_Contenedor_RemolquesCCP>(
        t, reporte::Hijo(k, "RemolquesCCP"), "REMOLQUES DEL CONTENEDOR");
  }
  Remolques<cp::TXMLCartaPorte_Mercancias_TransporteMaritimo_RemolquesCCP>(t, reporte::Hijo(b, "RemolquesCCP"),
                                                                          "REMOLQUES");
  return t.Texto();
}

std::optional<std::string> TransporteAereo(Constructor& t, const cp::TXMLCartaPorte_Mercancias& m) {
  const xml::TXMLNode nodo = reporte::Hijo(m, "TransporteAereo");
  if (!nodo) return std::nullopt;
  const cp::TXMLCartaPorte_Mercancias_TransporteAereo a(nodo);
  t.Nuevo();
  t.Titulo(kAereo);
  t.Campo("Permiso SCT", a.PermSCT());
  t.Campo("Numero de Permiso SCT", a.NumPermisoSCT());
  t.Campo("Matricula Aeronave", a.MatriculaAeronave());
  t.Campo("Aseguradora", a.NombreAseg());
  t.Campo("Poliza de Seguro", a.NumPolizaSeguro());
  t.Campo("Numero de Guia", a.NumeroGuia());
  t.Campo("Lugar de Contrato", a.LugarContrato());
  t.Cat("Codigo Transportista", "CodigoTransporteAereo", a.CodigoTransportista());
  t.Campo("RFC Embarcador", a.RFCEmbarcador());
  t.Campo("Numero de Registro Fiscal", a.NumRegIdTribEmbarc());
  t.Campo("Residencia Fiscal", a.ResidenciaFiscalEmbarc());
  t.Campo("Nombre Embarcador", a.NombreEmbarcador());
  return t.Texto();
}

std::optional<std::string> TransporteFerroviario(Constructor& t, const cp::TXMLCartaPorte_Mercancias& m) {
  const xml::TXMLNode nodo = reporte::Hijo(m, "TransporteFerroviario");
  if (!nodo) return std::nullopt;
  const cp::TXMLCartaPorte_Mercancias_TransporteFerroviario f(nodo);
  t.Nuevo();
  t.Titulo(kFerroviario);
  t.Cat("Tipo de Servicio", "TipoDeServicio", f.TipoDeServicio());
  t.Cat("Tipo de Trafico", "TipoDeTrafico", f.TipoDeTrafico());
  t.Campo("Aseguradora", f.NombreAseg());
  t.Campo("Poliza de Seguro", f.NumPolizaSeguro());

  const auto derechos = f.DerechosDePaso();
  if (const int n = derechos.Count(); n > 0) {
    t.Titulo("DERECHOS DE PASO");
    for (int i = 0; i < n; ++i) {
      const auto d = derechos.Items(i);
      t.NuevaLinea();
      t.Cat("Derecho de Paso", "DerechoDePaso", d.TipoDerechoDePaso());
      t.Campo("Kilometraje Pagado", d.KilometrajePagado());
    }
  }
  const auto carros = f.Carro();
  for (int i = 0, n = carros.Count(); i < n; ++i) {
    const auto carro = carros.Items(i);
    t.Titulo("CARRO");
    t.Cat("Tipo de Carro", "TipoCarro", carro.TipoCarro());
    t.Campo("Matricula", carro.MatriculaCarro());
    t.Campo("Guia", carro.GuiaCarro());
    t.Campo("Toneladas Netas", carro.ToneladasNetasCarro());
    if (const int k = carro.Count(); k > 0) {
      t.Titulo("CONTENEDORES DEL CARRO");
      for (int j = 0; j < k; ++j) {
        const auto c = carro.Contenedor(j);
        t.NuevaLinea();
        t.Cat("Tipo de Contenedor", "Contenedor", c.TipoContenedor());
        t.Campo("Peso Vacio", c.PesoContenedorVacio());
        t.Campo("Peso Neto Mercancia", c.PesoNetoMercancia());
      }
    }
  }
  return t.Texto();
}

std::string FiguraTransporte(Constructor& t, const cp::TXMLCartaPorte& c) {
  t.Nuevo();
  const auto figuras = c.FiguraTransporte();
  for (int i = 0, n = figuras.Count(); i < n; ++i) {
    const auto f = figuras.TiposFigura(i);
    t.Titulo("FIGURA TRANSPORTE");
    t.Cat("Tipo", "FiguraTransporte", f.TipoFigura());
    t.Campo("RFC", f.RFCFigura());
    t.Campo("Numero de Licencia", f.NumLicencia());
    t.Campo("Nombre", f.NombreFigura());
    t.Campo("Numero de Registro Fiscal", f.NumRegIdTribFigura());
    t.Campo("Residencia Fiscal", f.ResidenciaFiscalFigura());
    const auto partes = f.PartesTransporte();
    for (int j = 0, k = partes.Count(); j < k; ++j) {
      t.Titulo("PARTE TRANSPORTE");
      t.Cat("Parte Transporte", "ParteTransporte", partes.Items(j).ParteTransporte());
    }
    t.Domicilio_(f.Domicilio());
  }
  return t.Texto();
}

}  // namespace

TTextosCartaPorte TextosCartaPorte(const cartaporte30::TXMLCartaPorte& cartaPorte,
                                   const Catalogo& catalogo, GeneracionCartaPorte generacion) {
  Constructor t(catalogo, generacion);
  TTextosCartaPorte out;
  out.Header = Header(t, cartaPorte);
  out.Ubicaciones = Ubicaciones(t, cartaPorte);
  const auto mercancias = cartaPorte.Mercancias();
  out.Mercancias = Mercancias(t, mercancias);
  out.Mercancia = Mercancia(t, mercancias);
  out.CveTransporte = Autotransporte(t, mercancias);
  out.TransporteMaritimo = TransporteMaritimo(t, mercancias);
  out.TransporteAereo = TransporteAereo(t, mercancias);
  out.TransporteFerroviario = TransporteFerroviario(t, mercancias);
  for (const auto& [texto, titulo] :
       {std::pair{&out.CveTransporte, kAutotransporte}, std::pair{&out.TransporteMaritimo, kMaritimo},
        std::pair{&out.TransporteAereo, kAereo}, std::pair{&out.TransporteFerroviario, kFerroviario}}) {
    if (!*texto) continue;
    if (!out.MediosDeTransporte.empty()) out.MediosDeTransporte.append(", ");
    out.MediosDeTransporte.append(titulo);
  }
  out.FiguraTransporte = FiguraTransporte(t, cartaPorte);
  out.CartaPorteCompleta = t.Todo();
  return out;
}

bool ImprimeCartaPorte(report::Engine& engine, const cartaporte30::TXMLCartaPorte& cartaPorte,
                       const std::string& fechaTimbrado, bool tieneTimbre,
                       const Catalogo& catalogo, TCodigoDeBarras& codigoDeBarras,
                       GeneracionCartaPorte generacion, const std::string& paginaPrincipal) {
  const std::string pagina(kPaginaCartaPorte);
  const bool hayPagina = report::requireComponent(engine, report::ComponentKind::Page, pagina);
  if (hayPagina) {
    engine.setPageList({paginaPrincipal, pagina});
    if (generacion == GeneracionCartaPorte::V40) {
      const std::string imagen(kImagenQRCartaPorte);
      if (report::requireComponent(engine, report::ComponentKind::Bitmap, imagen, pagina) &&
          tieneTimbre) {
        // A 2.0 complement has no IdCCP: its code would send readers to a verification
        // that cannot succeed.
        const std::string idCCP = cartaPorte.IdCCP();
        const auto ubicaciones = cartaPorte.Ubicaciones();
        if (!idCCP.empty() && ubicaciones.Count() > 0) {
          // Set even when no symbol could be made (BMP is then blank): a placeholder the
          // template may hold must never pass for this document's code.
          codigoDeBarras.QRCodeCP(idCCP, ubicaciones.Ubicacion(0).FechaHoraSalidaLlegada(),
                                  fechaTimbrado);
          engine.setBitmapImage(pagina, imagen, reporte::ImagenDe(codigoDeBarras));
        }
      }
    }
  }

  const TTextosCartaPorte textos = TextosCartaPorte(cartaPorte, catalogo, generacion);
  // The complement's version for the page's title: the 3.3 grid leaves it out of its cells.
  engine.setParam("VersionCartaPorte", cartaPorte.Version());
  engine.setParam("Header", textos.Header);
  engine.setParam("Ubicaciones", textos.Ubicaciones);
  engine.setParam("Mercancias", textos.Mercancias);
  engine.setParam("Mercancia", textos.Mercancia);
  if (textos.CveTransporte) {
    engine.setParam("CveTransporteTitle", kAutotransporte);
    engine.setParam("CveTransporte", *textos.CveTransporte);
  }
  for (const auto& [nombre, texto] : {std::pair{"TransporteMaritimo", &textos.TransporteMaritimo},
                                      std::pair{"TransporteAereo", &textos.TransporteAereo},
                                      std::pair{"TransporteFerroviario", &textos.TransporteFerroviario}}) {
    if (*texto) engine.setParam(nombre, **texto);
  }
  if (!textos.MediosDeTransporte.empty()) engine.setParam("MediosDeTransporte", textos.MediosDeTransporte);
  engine.setParam("FiguraTransporte", textos.FiguraTransporte);
  engine.setParam("CartaPorteCompleta", textos.CartaPorteCompleta);
  return hayPagina;
}

}  // namespace tz
