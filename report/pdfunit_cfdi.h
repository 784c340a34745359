#pragma once
// The body of the CFDI 3.3 and 4.0 report modules: fills a template's parameters, images,
// page list and row sources from a loaded document and runs the report engine towards the
// preview, a printer or a PDF file.  TPDFUnit33 and TPDFUnit40 are this body with their
// generation's differences (report/generacion.h).
//
// The names it sets and looks up are the contract with the users' templates:
//   pages   "Report2.MainPage", "Report2.Addenda", "Report2.Acuse", "Report2.CartaPorte"
//   images  "Bitmap1" (logo), "QRCode", "QRCodeHospital" on the main page; "QRCodeCP"
//   data    "DataView1" gets the concept rows; the generation's row sources (filas.h)
//   parameters: header, parties, taxes, stamp, complements, payroll, payments, the
//   generic addenda data, "CadOriginal" and "CondicionesVenta".
//
// One instance per generation belongs to the application context and serves every
// conversion of that generation; it is not re-entrant.  The loaded document is the
// caller's and must outlive the call.
#include <functional>
#include <memory>
#include <string>

#include "binding/cartaporte30.h"
#include "binding/xml_node.h"
#include "report/complementos.h"
#include "report/engine.h"
#include "report/filas.h"
#include "report/generacion.h"

namespace tz {

namespace reporte {
class CorridaDeReporte;
}

class Catalogo;
class MensajesAlUsuario;
class TAddendaGenerica;
class TCFD33;
class TCFD40;
class TCodigoDeBarras;

// What the printout reads of the document's complements (see ComplementosComunes).
struct ComplementosCFDI : ComplementosComunes {
  xml::TXMLNode VehiculoUsado, Pagos;
  cartaporte30::TXMLCartaPorte CartaPorte;
  std::string CadenaOriginalTFD;
};

ComplementosCFDI BuscaComplementos(TCFD33& CFD);
ComplementosCFDI BuscaComplementos(TCFD40& CFD);

class TPDFUnitCFDI {
 public:
  // Registers the generation's row sources with `engine`, which should serve this module
  // only.
  TPDFUnitCFDI(const GeneracionCFDI& generacion, report::Engine& engine, const Catalogo& catalogo,
               TCodigoDeBarras& codigoDeBarras, TAddendaGenerica& addendaGenerica, MensajesAlUsuario& mensajes);
  ~TPDFUnitCFDI();
  TPDFUnitCFDI(const TPDFUnitCFDI&) = delete;
  TPDFUnitCFDI& operator=(const TPDFUnitCFDI&) = delete;

  // Prints the document whose Comprobante is `comprobante` through the template
  // `RepFName`.  `complementos` is asked once the template is open.  A missing template is
  // told to the user and thrown as PlantillaNoEncontrada before the engine is touched;
  // engine and document errors pass through.  Returns when the output is finished.
  void ExportaPDF(const xml::TXMLNode& comprobante, const std::function<ComplementosCFDI()>& complementos,
                  const std::string& PDFFName_or_PrinterName, const std::string& RepFName,
                  const std::string& LogoFName, const std::string& CondicionesVenta, report::Destination Destino);

 private:
  void OlvidaDocumento();
  void Imagenes(reporte::CorridaDeReporte& corrida, const ComplementosCFDI& comp, const std::string& texto,
                const std::string& LogoFName);
  void PaginaExtra(reporte::CorridaDeReporte& corrida, const ComplementosCFDI& comp, const std::string& texto);
  void ParametrosEncabezado();
  void ParametrosImpuestos(TablaDeImpuestos& tabla);
  void ParametrosTimbre(const xml::TXMLNode& timbre);
  void ParametrosComplementos(const ComplementosCFDI& comp, TablaDeImpuestos& tabla);
  void DatosAddendaGenerica(const std::string& texto);

  const GeneracionCFDI& g_;
  report::Engine& engine_;
  const Catalogo& catalogo_;
  TCodigoDeBarras& codigoDeBarras_;
  TAddendaGenerica& addendaGenerica_;
  MensajesAlUsuario& mensajes_;

  // The private copy of the document being printed; replaced on every run.
  xml::TXMLDocument XMLDocCopy;
  xml::TXMLNode CFDCopy;
  // What the row sources read while the engine prints.
  DocumentoEnImpresion impresion_;

  FilasConceptos conceptos_;
  FilasDeNomina nomina_;
  std::unique_ptr<FilasDeElementos> pagos_;
  FilasDeTodaGeneracion comunes_;
};

// A generation's module: the shared body with its document class, destination type and
// rules (TPDFUnit33, TPDFUnit40).  Callers include the document class's header.
template <class Documento, class Destino, const GeneracionCFDI& Generacion>
class TPDFUnitDe {
 public:
  // Registers the generation's row sources with `engine`, which should serve this module
  // only.
  TPDFUnitDe(report::Engine& engine, const Catalogo& catalogo, TCodigoDeBarras& codigoDeBarras,
             TAddendaGenerica& addendaGenerica, MensajesAlUsuario& mensajes)
      : unidad_(Generacion, engine, catalogo, codigoDeBarras, addendaGenerica, mensajes) {}

  // Prints `CFD` through the template `RepFName`.  Returns when the output is finished.
  // A missing template is told to the user and thrown as PlantillaNoEncontrada before
  // the engine is touched; engine and document errors pass through.  The only change
  // made to `CFD` is the payroll summary perceptions added to its payroll object.
  void ExportaPDF(Documento& CFD, const std::string& PDFFName_or_PrinterName, const std::string& RepFName,
                  const std::string& LogoFName, const std::string& CondicionesVenta, Destino destino) {
    unidad_.ExportaPDF(
        CFD.Datos(), [&CFD] { return BuscaComplementos(CFD); }, PDFFName_or_PrinterName, RepFName, LogoFName,
        CondicionesVenta, static_cast<report::Destination>(destino));
  }

 private:
  TPDFUnitCFDI unidad_;
};

}  // namespace tz
