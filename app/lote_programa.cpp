/*
 * Adapts a conversion context to the batch's converter interface. FabricaDelPrograma reads the
 * shared pieces once and returns a factory that gives each new ConvertidorConContexto its own copy
 * of the options and conditions but holds aplicacion by reference, so the application context must
 * outlive every converter.
 */
#include "app/lote_programa.h"

#include "app/context.h"

namespace tz {
namespace {

class ConvertidorConContexto final : public ConvertidorDeDocumentos {
 public:
  ConvertidorConContexto(ContextoAplicacion& aplicacion, const OpcionesDeLote& o, std::string condiciones)
      : contexto_(aplicacion), reporte_(o.reporte), logo_(o.logo), condiciones_(std::move(condiciones)) {
    // Each document's warnings are its own: collected for its line and its log record.
    contexto_.mensajes().MuestraAviso = [this](const std::string& texto) { avisos_.push_back(texto); };
    // The message box of the window has no place here; the failure it goes with is reported.
    contexto_.mensajes().Muestra = nullptr;
  }

  ResultadoDeDocumento Convierte(const std::string& xml, const std::string& pdf) override {
    avisos_.clear();
    // PaginasImpresas counts over the context's whole life, so one document's pages are the
    // difference: 10 before and 13 after gives 3; a failure reports 0.
    const std::size_t antes = contexto_.PaginasImpresas();
    PeticionDeConversion p;
    p.XMLFName = xml;
    p.PDFFName = pdf;
    p.RepFName = reporte_;
    p.LogoFName = logo_;
    p.Destino = TDestino::rdFile;
    ResultadoDeDocumento r;
    r.error = ConvierteConContexto(contexto_, p, condiciones_).error;
    r.avisos = std::move(avisos_);
    avisos_.clear();
    r.paginas = r.error.empty() ? contexto_.PaginasImpresas() - antes : 0;
    return r;
  }

 private:
  ContextoDeConversion contexto_;
  std::string reporte_, logo_, condiciones_;
  std::vector<std::string> avisos_;
};

}  // namespace

FabricaDeConvertidores FabricaDelPrograma(ContextoAplicacion& aplicacion, const OpcionesDeLote& opciones,
                                          MensajesAlUsuario& avisos) {
  if (const std::string a = aplicacion.AvisoDeCatalogo(); !a.empty()) avisos.Aviso(a);
  std::string condiciones = aplicacion.CondicionesDeVenta(avisos);
  return [&aplicacion, opciones, condiciones = std::move(condiciones)] {
    return std::make_unique<ConvertidorConContexto>(aplicacion, opciones, condiciones);
  };
}

}  // namespace tz
