#include "app/modo_comandos.h"

namespace tz {
namespace {

// One report, one line: whatever a reason carries in line breaks is flattened.
std::string UnaLinea(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

}  // namespace

PeticionDeConversion PeticionDe(const TCmdLineParam& p) {
  PeticionDeConversion r;
  r.XMLFName = p.XMLFName;
  r.PDFFName = p.PDFFName;
  r.RepFName = p.RepFName;
  r.LogoFName = p.LogoFName;
  r.Destino = DestinoDePalabra(p.TipoDestino);
  r.Copias = p.Copias;
  r.Paginas = LimiteDePaginas(p.Paginas);
  return r;
}

int EjecutaLineaDeComandos(const TCmdLineParam& p, Convertidor& convertidor, std::ostream& err) {
  if (p.XMLFName.empty()) {
    err << "tezmora: no document given: xml=FILE is missing (tezmora --help tells the arguments)\n";
    return kSalidaNadaQueHacer;
  }
  if (!p.Paginas.empty() && LimiteDePaginas(p.Paginas) == 0) {
    err << "tezmora: paginas=" << p.Paginas << ": the page limit must be a whole number from 1 up\n";
    return kSalidaFallo;
  }
  const PeticionDeConversion peticion = PeticionDe(p);
  const ResultadoEjecucion r = Ejecuta(convertidor, peticion);
  if (!r.error.empty()) {
    err << "tezmora: " << UnaLinea(r.error) << '\n';
    return kSalidaFallo;
  }
  if (r.conversiones == 0) {
    err << "tezmora: copias=" << p.Copias << ": no copies to print\n";
    return kSalidaNadaQueHacer;
  }
  return kSalidaExito;
}

Accion AccionDe(const std::vector<std::string>& argumentos) {
  for (const std::string& a : argumentos) {
    if (a == "--help" || a == "-h" || a == "/?") return Accion::Ayuda;
    if (a == "--version") return Accion::Version;
  }
  return Accion::Convertir;
}

}  // namespace tz
