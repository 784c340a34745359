#include "report/seccion_generica.h"

#include <algorithm>

namespace tz {
namespace {

std::string_view Local(std::string_view nombre) {
  const std::size_t dos = nombre.find(':');
  return dos == std::string_view::npos ? nombre : nombre.substr(dos + 1);
}

bool EsDeclaracion(std::string_view nombre) {
  return nombre == "xmlns" || nombre.rfind("xmlns:", 0) == 0 || nombre.rfind("xsi:", 0) == 0;
}

bool EsVersion(std::string_view local) { return local == "Version" || local == "version"; }

bool TieneHijosElemento(pugi::xml_node n) {
  for (pugi::xml_node h = n.first_child(); h; h = h.next_sibling())
    if (h.type() == pugi::node_element) return true;
  return false;
}

// The text of an element that holds only text (<gln>7504000000000</gln>), trimmed.
std::string TextoPropio(pugi::xml_node n) {
  std::string t;
  for (pugi::xml_node h = n.first_child(); h; h = h.next_sibling())
    if (h.type() == pugi::node_pcdata || h.type() == pugi::node_cdata) t += h.value();
  const auto b = t.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return t.substr(b, t.find_last_not_of(" \t\r\n") - b + 1);
}

// An element that is only a value: no attributes, no elements, some text.
bool EsHojaDeTexto(pugi::xml_node n) {
  if (n.first_attribute() || TieneHijosElemento(n)) return false;
  return !TextoPropio(n).empty();
}

class Omitidos {
 public:
  explicit Omitidos(const Omisiones& o) : o_(o) {
    todo_ = std::find(o.begin(), o.end(), "*") != o.end();
  }
  bool Todo() const { return todo_; }
  // The element at `ruta` ("" for the root, "Hijo/Nieto" below) is printed elsewhere whole.
  bool Elemento(const std::string& ruta) const {
    if (todo_) return true;
    for (std::string_view p : o_) {
      if (p.find('@') != std::string_view::npos || p.empty()) continue;
      if (ruta == p || (ruta.size() > p.size() && ruta.compare(0, p.size(), p) == 0 && ruta[p.size()] == '/'))
        return true;
    }
    return false;
  }
  bool Atributo(const std::string& ruta, std::string_view local) const {
    if (Elemento(ruta)) return true;
    const std::string clave = ruta + "@" + std::string(local);
    return std::find(o_.begin(), o_.end(), clave) != o_.end();
  }

 private:
  const Omisiones& o_;
  bool todo_ = false;
};

// Where an element is, for matching what is printed elsewhere.  Those places are a few levels
// deep at most, so deeper elements share one path that matches nothing (and a deep document
// does not make every path as long as its depth).
constexpr std::string_view kProfundo = "//";
std::string Ruta(const std::string& padre, std::string_view local) {
  if (padre == kProfundo || std::count(padre.begin(), padre.end(), '/') >= 6) return std::string(kProfundo);
  return padre.empty() ? std::string(local) : padre + "/" + std::string(local);
}

// A sub-section's title names its place: the last levels above it, enough to read it by
// (a deep document must not make every title as long as its depth).
std::string Titulo(const std::string& padre, const std::string& propio) {
  if (padre.empty()) return propio;
  constexpr std::string_view kSeparador = " › ";
  constexpr std::string_view kElipsis = "… › ";
  std::string t = padre + std::string(kSeparador) + propio;
  std::size_t niveles = 0;
  for (std::size_t p = t.find(kSeparador); p != std::string::npos; p = t.find(kSeparador, p + 1)) ++niveles;
  if (niveles < 3) return t;
  // Keep the last three names.
  std::size_t corte = t.size();
  for (int i = 0; i < 3; ++i) corte = t.rfind(kSeparador, corte - 1);
  return std::string(kElipsis) + t.substr(corte + kSeparador.size());
}

using Campos = std::vector<std::pair<std::string, std::string>>;

// The element's own fields: its attributes (minus the root's version, which the section
// title carries) and the children that are only a text.
Campos CamposDe(pugi::xml_node n, const std::string& ruta, const Omitidos& omitir, bool esRaiz,
                bool conAtributos = true) {
  Campos c;
  for (pugi::xml_attribute a = conAtributos ? n.first_attribute() : pugi::xml_attribute(); a;
       a = a.next_attribute()) {
    const std::string_view nombre = a.name();
    if (EsDeclaracion(nombre)) continue;
    const std::string_view local = Local(nombre);
    if (esRaiz && EsVersion(local)) continue;
    if (omitir.Atributo(ruta, local) || std::string_view(a.value()).empty()) continue;
    c.emplace_back(Etiqueta(local), a.value());
  }
  for (pugi::xml_node h = n.first_child(); h; h = h.next_sibling()) {
    if (h.type() != pugi::node_element || !EsHojaDeTexto(h)) continue;
    const std::string_view local = Local(h.name());
    if (omitir.Elemento(Ruta(ruta, local))) continue;
    c.emplace_back(Etiqueta(local), TextoPropio(h));
  }
  return c;
}

void AgregaCampos(const Campos& campos, std::vector<FilaDeSeccion>& filas) {
  FilaDeSeccion fila;
  const auto cierra = [&] {
    if (!fila.Campos.empty()) filas.push_back(std::move(fila));
    fila = {};
  };
  for (const auto& campo : campos) {
    const bool largo = campo.first.size() + campo.second.size() > kCampoLargo;
    if (largo) cierra();
    fila.Campos.push_back(campo);
    if (largo || fila.Campos.size() == 3) cierra();
  }
  cierra();
}

// One group of same-named child elements, in the order of its first member.
struct Grupo {
  std::string local;
  std::vector<pugi::xml_node> miembros;
};

std::vector<Grupo> GruposDe(pugi::xml_node n) {
  std::vector<Grupo> grupos;
  for (pugi::xml_node h = n.first_child(); h; h = h.next_sibling()) {
    if (h.type() != pugi::node_element || EsHojaDeTexto(h)) continue;
    const std::string local(Local(h.name()));
    auto g = std::find_if(grupos.begin(), grupos.end(), [&](const Grupo& x) { return x.local == local; });
    if (g == grupos.end()) {
      grupos.push_back({local, {h}});
    } else {
      g->miembros.push_back(h);
    }
  }
  return grupos;
}

// Several of them, or the items of a plural container (Mercancias/Mercancia).
bool EsLista(const Grupo& g, std::string_view padre) {
  return g.miembros.size() > 1 || padre == g.local + "s" || padre == g.local + "es";
}

// The work of the walk, kept on an explicit stack so that depth never recurses.
struct Tarea {
  enum Tipo { Elemento, Tabla, Hijos } tipo;
  pugi::xml_node nodo;           // Elemento, Hijos
  Grupo grupo;                   // Tabla
  std::string ruta;              // of the element, or of the group's members
  std::string titulo;
};

void Recorre(pugi::xml_node raiz, const Omitidos& omitir, std::vector<FilaDeSeccion>& filas) {
  std::vector<Tarea> pila;
  pila.push_back({Tarea::Elemento, raiz, {}, "", ""});
  while (!pila.empty()) {
    Tarea t = std::move(pila.back());
    pila.pop_back();

    if (t.tipo == Tarea::Tabla) {
      std::vector<std::string> columnas;
      for (pugi::xml_node m : t.grupo.miembros) {
        for (pugi::xml_attribute a = m.first_attribute(); a; a = a.next_attribute()) {
          if (EsDeclaracion(a.name())) continue;
          const std::string local(Local(a.name()));
          if (omitir.Atributo(t.ruta, local)) continue;
          if (std::find(columnas.begin(), columnas.end(), local) == columnas.end()) columnas.push_back(local);
        }
      }
      // A table reads well while its cells fit their columns on a line or two; a list with
      // long values (names, dates, descriptions) reads better item by item.
      std::size_t masLargo = 0;
      for (pugi::xml_node m : t.grupo.miembros)
        for (pugi::xml_attribute a = m.first_attribute(); a; a = a.next_attribute())
          if (!EsDeclaracion(a.name())) masLargo = std::max(masLargo, std::string_view(a.value()).size());
      const std::size_t cabe = columnas.size() <= 4 ? kCeldaAncha : kCeldaAngosta;
      std::vector<Tarea> despues;
      if (columnas.size() > kColumnasDeTabla || masLargo > cabe) {
        // Too wide for a table: item by item.
        int k = 0;
        for (pugi::xml_node m : t.grupo.miembros) {
          despues.push_back({Tarea::Elemento, m, {}, t.ruta, t.titulo + " " + std::to_string(++k)});
        }
      } else {
        if (!columnas.empty()) {
          filas.push_back({{}, t.titulo, {}, {}, false});
          FilaDeSeccion encabezado;
          encabezado.Encabezado = true;
          for (const std::string& c : columnas) encabezado.Celdas.push_back(Etiqueta(c));
          filas.push_back(std::move(encabezado));
          for (pugi::xml_node m : t.grupo.miembros) {
            FilaDeSeccion fila;
            for (const std::string& c : columnas) {
              // The attribute by its local name, whatever its prefix.
              std::string v;
              for (pugi::xml_attribute a = m.first_attribute(); a; a = a.next_attribute())
                if (Local(a.name()) == c && !EsDeclaracion(a.name())) v = a.value();
              fila.Celdas.push_back(std::move(v));
            }
            filas.push_back(std::move(fila));
          }
        }
        // What the items hold besides their attributes follows the table, item by item.
        int k = 0;
        for (pugi::xml_node m : t.grupo.miembros) {
          ++k;
          if (TieneHijosElemento(m)) {
            despues.push_back({Tarea::Hijos, m, {}, t.ruta, t.titulo + " " + std::to_string(k)});
          }
        }
      }
      for (auto i = despues.rbegin(); i != despues.rend(); ++i) pila.push_back(std::move(*i));
      continue;
    }

    const bool esRaiz = t.nodo == raiz;
    if (t.tipo == Tarea::Elemento) {
      const Campos campos = CamposDe(t.nodo, t.ruta, omitir, esRaiz);
      if (!t.titulo.empty()) filas.push_back({{}, t.titulo, {}, {}, false});
      AgregaCampos(campos, filas);
    } else {
      // The item's text children, which its table row could not hold.
      const Campos campos = CamposDe(t.nodo, t.ruta, omitir, false, false);
      if (!campos.empty()) {
        filas.push_back({{}, t.titulo, {}, {}, false});
        AgregaCampos(campos, filas);
      }
    }

    const std::string_view propio = Local(t.nodo.name());
    std::vector<Tarea> hijos;
    for (Grupo& g : GruposDe(t.nodo)) {
      const std::string ruta = Ruta(t.ruta, g.local);
      if (omitir.Elemento(ruta)) continue;
      const std::string titulo = Titulo(t.titulo, Etiqueta(g.local));
      if (EsLista(g, propio)) {
        hijos.push_back({Tarea::Tabla, {}, std::move(g), ruta, titulo});
      } else {
        hijos.push_back({Tarea::Elemento, g.miembros.front(), {}, ruta, titulo});
      }
    }
    for (auto i = hijos.rbegin(); i != hijos.rend(); ++i) pila.push_back(std::move(*i));
  }

  // A title with nothing under it (a container whose content is all printed elsewhere, or
  // that only holds sub-sections, whose own titles name it) is dropped.
  std::vector<FilaDeSeccion> limpias;
  for (std::size_t i = 0; i < filas.size(); ++i) {
    const bool soloTitulo = !filas[i].Subseccion.empty();
    const bool siguienteEsTitulo = i + 1 == filas.size() || !filas[i + 1].Subseccion.empty();
    if (soloTitulo && siguienteEsTitulo) continue;
    limpias.push_back(std::move(filas[i]));
  }
  filas = std::move(limpias);
}

struct Conocido {
  std::string_view local;
  std::string_view titulo;
};

// Names of the complements a reader knows by them.
constexpr Conocido kTitulos[] = {
    {"ComercioExterior", "COMPLEMENTO DE COMERCIO EXTERIOR"},
    {"INE", "COMPLEMENTO INE"},
    {"Aerolineas", "COMPLEMENTO AEROLÍNEAS"},
    {"NotariosPublicos", "COMPLEMENTO NOTARIOS PÚBLICOS"},
    {"parcialesconstruccion", "SERVICIOS PARCIALES DE CONSTRUCCIÓN"},
    {"PFintegranteCoordinado", "PERSONA FÍSICA INTEGRANTE DE COORDINADO"},
    {"CFDIRegistroFiscal", "CFDI REGISTRO FISCAL"},
    {"ConsumoDeCombustibles", "CONSUMO DE COMBUSTIBLES"},
    {"EstadoDeCuentaCombustible", "ESTADO DE CUENTA DE COMBUSTIBLES"},
    {"GastosHidrocarburos", "GASTOS DE HIDROCARBUROS"},
    {"IngresosHidrocarburos", "INGRESOS DE HIDROCARBUROS"},
    {"obrasarteantiguedades", "OBRAS DE ARTE Y ANTIGÜEDADES"},
    {"PagoEnEspecie", "PAGO EN ESPECIE"},
    {"TuristaPasajeroExtranjero", "TURISTA PASAJERO EXTRANJERO"},
    {"ValesDeDespensa", "VALES DE DESPENSA"},
    {"renovacionysustitucionvehiculos", "RENOVACIÓN Y SUSTITUCIÓN DE VEHÍCULOS"},
    {"certificadodedestruccion", "CERTIFICADO DE DESTRUCCIÓN"},
    {"VehiculoUsado", "VENTA DE VEHÍCULO USADO"},
    {"Nomina", "NÓMINA"},
    {"instEducativas", "INSTITUCIONES EDUCATIVAS PRIVADAS"},
    {"VentaVehiculos", "VENTA DE VEHÍCULOS"},
    {"PorCuentadeTerceros", "POR CUENTA DE TERCEROS"},
    {"acreditamientoIEPS", "ACREDITAMIENTO DE IEPS"},
};

}  // namespace

std::string Etiqueta(std::string_view nombre) {
  std::string e;
  for (std::size_t i = 0; i < nombre.size(); ++i) {
    const char c = nombre[i];
    const bool mayuscula = c >= 'A' && c <= 'Z';
    const bool digito = c >= '0' && c <= '9';
    if (i > 0 && !e.empty() && e.back() != ' ') {
      const char p = nombre[i - 1];
      const bool pMinuscula = p >= 'a' && p <= 'z';
      const bool pMayuscula = p >= 'A' && p <= 'Z';
      const bool pDigito = p >= '0' && p <= '9';
      const bool sMinuscula = i + 1 < nombre.size() && nombre[i + 1] >= 'a' && nombre[i + 1] <= 'z';
      // aB -> a B; ABc -> A Bc; a1 -> a 1
      if ((mayuscula && (pMinuscula || pDigito)) || (mayuscula && pMayuscula && sMinuscula) ||
          (digito && !pDigito)) {
        e.push_back(' ');
      }
    }
    if (c == '_' || c == '-') {
      if (!e.empty() && e.back() != ' ') e.push_back(' ');
      continue;
    }
    if (e.empty() && c >= 'a' && c <= 'z') {
      e.push_back(static_cast<char>(c - 'a' + 'A'));
    } else {
      e.push_back(c);
    }
  }
  return e;
}

std::string TituloDeComplemento(const xml::TXMLNode& raiz) {
  const pugi::xml_node n = raiz.dom();
  const std::string_view local = Local(n.name());
  std::string titulo;
  for (const Conocido& k : kTitulos)
    if (k.local == local) titulo = k.titulo;
  if (titulo.empty()) {
    titulo = Etiqueta(local);
    for (char& c : titulo)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
    if (EsVersion(Local(a.name())) && !std::string_view(a.value()).empty()) {
      titulo.append(" ").append(a.value());
      break;
    }
  }
  return titulo;
}

std::vector<FilaDeSeccion> SeccionGenerica(const xml::TXMLNode& raiz, const std::string& titulo,
                                           const Omisiones& omitir) {
  std::vector<FilaDeSeccion> filas;
  if (!raiz) return filas;
  const Omitidos o(omitir);
  if (o.Todo()) return filas;
  Recorre(raiz.dom(), o, filas);
  if (filas.empty()) return filas;
  FilaDeSeccion cabeza;
  cabeza.Seccion = titulo;
  filas.insert(filas.begin(), std::move(cabeza));
  return filas;
}

std::string TextoGenerico(const xml::TXMLNode& raiz, const std::string& titulo) {
  std::string t = "\r\n" + titulo;
  for (const FilaDeSeccion& f : SeccionGenerica(raiz, titulo)) {
    if (!f.Subseccion.empty()) {
      t.append("\r\n").append(f.Subseccion).append(":");
    } else if (!f.Campos.empty()) {
      t.append("\r\n");
      for (std::size_t i = 0; i < f.Campos.size(); ++i) {
        if (i) t.append("   ");
        t.append(f.Campos[i].first).append(": ").append(f.Campos[i].second);
      }
    } else if (!f.Celdas.empty()) {
      t.append("\r\n");
      for (std::size_t i = 0; i < f.Celdas.size(); ++i) {
        if (i) t.append(" | ");
        t.append(f.Celdas[i]);
      }
    }
  }
  return t;
}

Omisiones ImpresoAparte(const xml::TXMLNode& raiz, std::span<const std::string_view> propios) {
  const std::string_view nombre = raiz.dom().name();
  if (std::find(propios.begin(), propios.end(), nombre) == propios.end()) return {};
  const std::string_view local = Local(nombre);
  // Printed whole in a place of their own: the stamp block, the Carta Porte page, the
  // payment rows, the tax rows and the summary text, the addenda page.
  for (std::string_view todo : {"TimbreFiscalDigital", "CartaPorte", "Pagos", "ImpuestosLocales",
                                "PrestadoresDeServiciosDeCFD", "Donatarias", "Divisas", "LeyendasFiscales",
                                "detallista"}) {
    if (local == todo) return {"*"};
  }
  if (local == "VehiculoUsado") {
    // The summary text has the vehicle; its customs documents are left.
    return {"@montoAdquisicion", "@montoEnajenacion", "@claveVehicular", "@marca",       "@tipo",
            "@modelo",           "@numeroMotor",      "@numeroSerie",    "@NIV",         "@valor"};
  }
  if (local == "Nomina") {
    // The payroll parameters and rows; the subcontracting is left.
    return {"@TipoNomina",
            "@FechaPago",
            "@FechaInicialPago",
            "@FechaFinalPago",
            "@NumDiasPagados",
            "@TotalPercepciones",
            "@TotalDeducciones",
            "@TotalOtrosPagos",
            "Emisor@Curp",
            "Emisor@RegistroPatronal",
            "Emisor@RfcPatronOrigen",
            "Emisor/EntidadSNCF",
            "Receptor@Curp",
            "Receptor@NumSeguridadSocial",
            "Receptor@FechaInicioRelLaboral",
            "Receptor@Antigüedad",
            "Receptor@TipoContrato",
            "Receptor@Sindicalizado",
            "Receptor@TipoJornada",
            "Receptor@TipoRegimen",
            "Receptor@NumEmpleado",
            "Receptor@Departamento",
            "Receptor@Puesto",
            "Receptor@RiesgoPuesto",
            "Receptor@PeriodicidadPago",
            "Receptor@Banco",
            "Receptor@CuentaBancaria",
            "Receptor@SalarioBaseCotApor",
            "Receptor@SalarioDiarioIntegrado",
            "Receptor@ClaveEntFed",
            "Percepciones@TotalSueldos",
            "Percepciones@TotalSeparacionIndemnizacion",
            "Percepciones@TotalJubilacionPensionRetiro",
            "Percepciones@TotalGravado",
            "Percepciones@TotalExento",
            "Deducciones@TotalOtrasDeducciones",
            "Deducciones@TotalImpuestosRetenidos",
            "Percepciones/Percepcion",
            "Percepciones/JubilacionPensionRetiro",
            "Percepciones/SeparacionIndemnizacion",
            "Deducciones/Deduccion",
            "OtrosPagos",
            "Incapacidades"};
  }
  return {};
}

}  // namespace tz
