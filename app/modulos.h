#pragma once
// The one operation between the conversion and the report modules: ExportaPDF of the module
// of the document's generation.  The program's modules and test doubles both implement it.
#include <string>

#include "app/destino.h"

namespace tz {

class TCFD;
class TCFD33;
class TCFD40;

class ModulosDeReporte {
 public:
  virtual ~ModulosDeReporte() = default;

  // Each prints the loaded document through the template to `Destino`: the PDF file
  // `PDFFName_or_PrinterName`, the preview, or the printer of that name.  Returns when the
  // output is finished; a failure is thrown and ends the conversion.
  //   PDFUnit:   CFD 2.0 and 2.2, CFDI 3.0 and 3.2
  //   PDFUnit33: CFDI 3.3
  //   PDFUnit40: CFDI 4.0
  virtual void ExportaPDF(TCFD& CFD, const std::string& PDFFName_or_PrinterName,
                          const std::string& RepFName, const std::string& LogoFName,
                          const std::string& CondicionesVenta, TDestino Destino) = 0;
  virtual void ExportaPDF(TCFD33& CFD, const std::string& PDFFName_or_PrinterName,
                          const std::string& RepFName, const std::string& LogoFName,
                          const std::string& CondicionesVenta, TDestino Destino) = 0;
  virtual void ExportaPDF(TCFD40& CFD, const std::string& PDFFName_or_PrinterName,
                          const std::string& RepFName, const std::string& LogoFName,
                          const std::string& CondicionesVenta, TDestino Destino) = 0;
};

}  // namespace tz
