#pragma once
// The report modules built into the program, behind the pipeline's module interface.
#include <memory>

#include "app/modulos.h"

namespace tz {

class ContextoAplicacion;

// A generation whose module is not built in ends its conversions with ModuloNoDisponible,
// never with a silent success.
class ModulosDelPrograma : public ModulosDeReporte {
 public:
  // The modules take the context's engines, catalogue, QR generator, addenda holder and
  // messages; the context must outlive them.
  explicit ModulosDelPrograma(ContextoAplicacion& contexto);
  ~ModulosDelPrograma() override;

  void ExportaPDF(TCFD& CFD, const std::string& PDFFName_or_PrinterName,
                  const std::string& RepFName, const std::string& LogoFName,
                  const std::string& CondicionesVenta, TDestino Destino) override;
  void ExportaPDF(TCFD33& CFD, const std::string& PDFFName_or_PrinterName,
                  const std::string& RepFName, const std::string& LogoFName,
                  const std::string& CondicionesVenta, TDestino Destino) override;
  void ExportaPDF(TCFD40& CFD, const std::string& PDFFName_or_PrinterName,
                  const std::string& RepFName, const std::string& LogoFName,
                  const std::string& CondicionesVenta, TDestino Destino) override;

 private:
  struct Modulos;
  std::unique_ptr<Modulos> m_;
};

}  // namespace tz
