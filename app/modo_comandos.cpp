/*
 * Turns a parsed command line into a conversion, runs it and maps the outcome to an exit status.
 * Each failure is printed as one "tezmora: " line on err, and warnings go to a MensajesAlUsuario.
 * Checks run in a fixed order before anything is converted: parameter errors, then a missing
 * document, then an unusable page limit.
 */
#include "app/modo_comandos.h"

#include <filesystem>
#include <system_error>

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
  // When no sink is supplied, warnings are written through a console sink on err, the same stream
  // as the errors.
  MensajesEnConsola avisos(err);
  return EjecutaLineaDeComandos(p, convertidor, err, avisos);
}

int EjecutaLineaDeComandos(const TCmdLineParam& p, Convertidor& convertidor, std::ostream& err,
                           MensajesAlUsuario& avisos) {
  // Never read or write a file other than the one named.
  if (const std::string error = ErrorDeParametros(p); !error.empty()) {
    err << "tezmora: " << error << '\n';
    return kSalidaFallo;
  }
  if (p.XMLFName.empty()) {
    err << "tezmora: no document given: xml=FILE is missing (tezmora --help tells the arguments)\n";
    return kSalidaNadaQueHacer;
  }
  // Only a paginas= that was actually given is checked; LimiteDePaginas returning 0 for it is
  // taken as not a whole number from 1 up.
  if (!p.Paginas.empty() && LimiteDePaginas(p.Paginas) == 0) {
    err << "tezmora: paginas=" << p.Paginas << ": the page limit must be a whole number from 1 up\n";
    return kSalidaFallo;
  }
  for (const std::string& aviso : AvisosDeParametros(p)) avisos.Aviso(aviso);
  const PeticionDeConversion peticion = PeticionDe(p);
  const ResultadoEjecucion r = Ejecuta(convertidor, peticion);
  // The run's warning is passed on before its error is checked, so the user sees it even when the
  // conversion failed.
  if (!r.aviso.empty()) avisos.Aviso(r.aviso);
  if (!r.error.empty()) {
    err << "tezmora: " << UnaLinea(r.error) << '\n';
    return kSalidaFallo;
  }
  // A run with no error but zero conversions printed nothing; it exits 2, not 1, and quotes the
  // copias text as given.
  if (r.conversiones == 0) {
    err << "tezmora: copias=" << p.Copias << ": no copies to print\n";
    return kSalidaNadaQueHacer;
  }
  return kSalidaExito;
}

std::string NotaDeExito(const TCmdLineParam& p) {
  switch (DestinoDePalabra(p.TipoDestino)) {
    case TDestino::rdFile: {
      std::error_code ec;
      // The error_code overload does not throw; if no absolute path can be formed, the name is
      // printed as given.
      const std::filesystem::path absoluta = std::filesystem::absolute(p.PDFFName, ec);
      return "tezmora: wrote " + (ec ? p.PDFFName : absoluta.lexically_normal().string());
    }
    case TDestino::rdPrinter: {
      const int n = NumeroDeCopias(p.Copias);
      return "tezmora: sent " + std::to_string(n) + (n == 1 ? " copy" : " copies") + " to the printer";
    }
    case TDestino::rdPreview: break;
  }
  return {};
}

Accion AccionDe(const std::vector<std::string>& argumentos) {
  // batch is tested before the help scan, so a --help after it stays the batch's own;
  // --check-template is tested after, so --help anywhere overrides it.
  if (!argumentos.empty() && argumentos.front() == "batch") return Accion::Lote;
  for (const std::string& a : argumentos) {
    if (a == "--help" || a == "-h" || a == "/?") return Accion::Ayuda;
    if (a == "--version") return Accion::Version;
  }
  if (!argumentos.empty() && argumentos.front() == "--check-template") return Accion::RevisaPlantilla;
  return Accion::Convertir;
}

}  // namespace tz
