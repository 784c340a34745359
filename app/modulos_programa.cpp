#include "app/modulos_programa.h"

#include "app/context.h"
#include "cfd/cfd.h"
#include "cfd/cfd33.h"
#include "cfd/cfd40.h"

#include "report/pdfunit33.h"
#include "report/pdfunit40.h"

namespace tz {
namespace {

const char* NombreDeGeneracion(TCFD::TVersion v) {
  switch (v) {
    case TCFD::TVersion::cfdV20: return "CFD 2.0";
    case TCFD::TVersion::cfdV22: return "CFD 2.2";
    case TCFD::TVersion::cfdV30: return "CFDI 3.0";
    case TCFD::TVersion::cfdV32: return "CFDI 3.2";
  }
  return "CFD";
}

}  // namespace

struct ModulosDelPrograma::Modulos {
  explicit Modulos(ContextoAplicacion& c)
      : PDFUnit33(c.motorCFD33(), c.catalogo(), c.codigoDeBarras(), c.addendaGenerica(), c.mensajes()),
        PDFUnit40(c.motorCFD40(), c.catalogo(), c.codigoDeBarras(), c.addendaGenerica(), c.mensajes()) {}
  TPDFUnit33 PDFUnit33;
  TPDFUnit40 PDFUnit40;
};

ModulosDelPrograma::ModulosDelPrograma(ContextoAplicacion& contexto)
    : m_(std::make_unique<Modulos>(contexto)) {}

ModulosDelPrograma::~ModulosDelPrograma() = default;

void ModulosDelPrograma::ExportaPDF(TCFD& CFD, const std::string&, const std::string&,
                                    const std::string&, const std::string&, TDestino) {
  throw ModuloNoDisponible(std::string("printing ") + NombreDeGeneracion(CFD.Esquema()) +
                           " documents is not supported yet");
}

void ModulosDelPrograma::ExportaPDF(TCFD33& CFD, const std::string& PDFFName_or_PrinterName,
                                    const std::string& RepFName, const std::string& LogoFName,
                                    const std::string& CondicionesVenta, TDestino Destino) {
  // The module declares the same three values under its own type.
  m_->PDFUnit33.ExportaPDF(CFD, PDFFName_or_PrinterName, RepFName, LogoFName, CondicionesVenta,
                           static_cast<TDestino33>(static_cast<int>(Destino)));
}

void ModulosDelPrograma::ExportaPDF(TCFD40& CFD, const std::string& PDFFName_or_PrinterName,
                                    const std::string& RepFName, const std::string& LogoFName,
                                    const std::string& CondicionesVenta, TDestino Destino) {
  // The module declares the same three values under its own type.
  m_->PDFUnit40.ExportaPDF(CFD, PDFFName_or_PrinterName, RepFName, LogoFName, CondicionesVenta,
                           static_cast<TDestino40>(static_cast<int>(Destino)));
}

}  // namespace tz
