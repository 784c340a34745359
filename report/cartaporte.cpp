#include "report/cartaporte.h"

#include "qr/codigo_de_barras.h"
#include "report/engine.h"
#include "report/imagen.h"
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

namespace {

namespace cp = cartaporte30;

// Builds one text after the other, resetting the grid for each.
class Constructor {
 public:
  Constructor(const Catalogo& catalogo, GeneracionCartaPorte generacion)
      : catalogo_(catalogo), v40_(generacion == GeneracionCartaPorte::V40) {}

  void Nuevo() { r_.Reinicia(); }
  std::string Texto() const { return r_.Texto(); }

  void Titulo(std::string_view titulo) { r_.AgregaCampoRTF(TRejillaRTF::kTitulo, titulo); }
  void Campo(std::string_view etiqueta, const std::string& valor) { r_.AgregaCampoRTF(etiqueta, valor); }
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
  TRejillaRTF r_;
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
  t.Titulo("AUTOTRANSPORTE");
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
  out.FiguraTransporte = FiguraTransporte(t, cartaPorte);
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
          engine.setBitmapImage(pagina, imagen, reporte::ImagenDe(codigoDeBarras.BMP));
        }
      }
    }
  }

  const TTextosCartaPorte textos = TextosCartaPorte(cartaPorte, catalogo, generacion);
  engine.setParam("Header", textos.Header);
  engine.setParam("Ubicaciones", textos.Ubicaciones);
  engine.setParam("Mercancias", textos.Mercancias);
  engine.setParam("Mercancia", textos.Mercancia);
  if (textos.CveTransporte) {
    engine.setParam("CveTransporteTitle", "AUTOTRANSPORTE");
    engine.setParam("CveTransporte", *textos.CveTransporte);
  }
  engine.setParam("FiguraTransporte", textos.FiguraTransporte);
  return hayPagina;
}

}  // namespace tz
