#pragma once
// The report modules built into the program, behind the pipeline's module interface.
#include <memory>

#include "app/modulos.h"

namespace tz {

class ContextoDeConversion;

// One module per generation: PDFUnit (2.0-3.2), PDFUnit33 and PDFUnit40.
class ModulosDelPrograma : public ModulosDeReporte {
 public:
  // The modules take the context's engines, catalogue, QR generator, addenda holder and
  // messages; the context must outlive them.
  explicit ModulosDelPrograma(ContextoDeConversion& contexto);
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
