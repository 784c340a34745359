#pragma once
// What a report template can count on from the program, per generation: the parameter
// names the report modules may set, the pages and images they look up, and the row
// sources with their columns.  This is the one list of those names: the template check
// (tezmora --check-template) and the engine's warning about a misspelt {Parametro} read
// it, and a test holds it against what the modules really set.
//
// A module sets a name only when the document has the data (a MXN invoice gets no
// "Moneda"); the contract lists everything a module can ever set.  The generic addenda
// lets an issuer add parameters of any name, which no contract can list.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

enum class Generacion { CFD2030, CFDI33, CFDI40 };

inline constexpr Generacion kGeneraciones[] = {Generacion::CFDI40, Generacion::CFDI33,
                                               Generacion::CFD2030};

// "CFDI 4.0", "CFDI 3.3", "CFD/CFDI 2.0-3.2".
const char* NombreDeGeneracion(Generacion g);

// Parameters that belong together on a printed form (header, stamp, payroll...).  A name
// ending in "<n>" stands for a numbered family from 0 (Impuesto0, Impuesto1, ...), one
// ending in "<k>" for a family from 1 (ConceptoExtra1, ...); numbers have no leading zeros.
struct GrupoDeParametros {
  std::string_view nombre;
  std::span<const std::string_view> parametros;
};

struct ImagenDelContrato {
  std::string_view pagina;  // full page name, "Report2.MainPage"
  std::string_view nombre;
};

struct FuenteDeFilas {
  std::string_view conexion;  // letter case does not matter to the engine
  std::span<const std::string_view> columnas;
};

struct ContratoDePlantilla {
  Generacion generacion;
  std::span<const GrupoDeParametros> grupos;
  std::span<const std::string_view> paginas;
  std::span<const ImagenDelContrato> imagenes;
  std::string_view vistaDeConceptos;     // "DataView1"
  std::string_view conexionDeConceptos;  // the connection the module gives it
  std::span<const FuenteDeFilas> fuentes;

  // Whether the module may ever set `nombre`.
  bool EsParametro(std::string_view nombre) const;
  bool EsPagina(std::string_view nombreCompleto) const;
  bool EsImagen(std::string_view pagina, std::string_view nombre) const;
  // The row source registered under `conexion` (any letter case); null when none.
  const FuenteDeFilas* Fuente(std::string_view conexion) const;
};

const ContratoDePlantilla& ContratoDe(Generacion g);
// Those of every generation, newest first: what a template serving any document may use.
std::vector<const ContratoDePlantilla*> TodosLosContratos();

// Whether the contract entry `entrada` ("Total", or a family such as "Impuesto<n>")
// covers the parameter `nombre`.
bool NombreDelContrato(std::string_view entrada, std::string_view nombre);

}  // namespace tz
