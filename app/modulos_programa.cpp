/*
 * Holds one report module per document generation, all built from one conversion context, and
 * forwards each ExportaPDF overload to the module for its document class. The modules sit in a
 * struct behind a unique_ptr, so their headers stay out of modulos_programa.h. Each forwarder
 * converts TDestino to the module's own destination type through its integer value, so the
 * enumerations must list the same values in the same order.
 */
#include "app/modulos_programa.h"

#include "app/context.h"
#include "cfd/cfd.h"
#include "cfd/cfd33.h"
#include "cfd/cfd40.h"

#include "report/pdfunit.h"
#include "report/pdfunit33.h"
#include "report/pdfunit40.h"

namespace tz {

struct ModulosDelPrograma::Modulos {
  // The three modules share the context's catalogue, QR generator, generic addenda and messages;
  // only the engine differs by generation.
  explicit Modulos(ContextoDeConversion& c)
      : PDFUnit(c.motorCFD(), c.catalogo(), c.codigoDeBarras(), c.addendaGenerica(), c.mensajes()),
        PDFUnit33(c.motorCFD33(), c.catalogo(), c.codigoDeBarras(), c.addendaGenerica(), c.mensajes()),
        PDFUnit40(c.motorCFD40(), c.catalogo(), c.codigoDeBarras(), c.addendaGenerica(), c.mensajes()) {}
  TPDFUnit PDFUnit;
  TPDFUnit33 PDFUnit33;
  TPDFUnit40 PDFUnit40;
};

ModulosDelPrograma::ModulosDelPrograma(ContextoDeConversion& contexto)
    : m_(std::make_unique<Modulos>(contexto)) {}

// Defined here, where Modulos is complete, because the unique_ptr's deleter needs the full type.
ModulosDelPrograma::~ModulosDelPrograma() = default;

void ModulosDelPrograma::ExportaPDF(TCFD& CFD, const std::string& PDFFName_or_PrinterName,
                                    const std::string& RepFName, const std::string& LogoFName,
                                    const std::string& CondicionesVenta, TDestino Destino) {
  // The engine's destinations carry the same three values.
  m_->PDFUnit.ExportaPDF(CFD, PDFFName_or_PrinterName, RepFName, LogoFName, CondicionesVenta,
                         static_cast<report::Destination>(static_cast<int>(Destino)));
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
