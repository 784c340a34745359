#pragma once
// The report module of CFDI 4.0 documents: fills a template's parameters, images, page
// list and row sources from a loaded TCFD40 and runs the report engine towards the
// preview, a printer or a PDF file.
//
// The names it sets and looks up are the contract with the users' templates:
//   pages   "Report2.MainPage", "Report2.Addenda", "Report2.Acuse", "Report2.CartaPorte"
//   images  "Bitmap1" (logo), "QRCode", "QRCodeHospital" on the main page; "QRCodeCP"
//   data    "DataView1" gets the concept rows; the row sources of filas40.h
//   parameters: header, parties, taxes, stamp, complements, payroll, payments, the
//   generic addenda data, "CadOriginal" and "CondicionesVenta".
//
// One instance belongs to the application context and serves every 4.0 conversion; it
// is not re-entrant.  The loaded document is the caller's and must outlive the call.
#include <stdexcept>
#include <string>

#include "binding/xml_node.h"
#include "binding/cfdv40.h"
#include "report/engine.h"
#include "report/filas40.h"

namespace tz {

class Catalogo;
class MensajesAlUsuario;
class TAddendaGenerica;
class TCFD40;
class TCodigoDeBarras;

enum class TDestino40 { rdPreview40 = 0, rdPrinter40 = 1, rdFile40 = 2 };

// The template file is missing: the user has been told (MensajesAlUsuario) and nothing
// was printed.  what() is the text the user saw.
class PlantillaNoEncontrada : public std::runtime_error {
 public:
  explicit PlantillaNoEncontrada(const std::string& plantilla);
  const std::string& Plantilla() const { return plantilla_; }

 private:
  std::string plantilla_;
};

// The text of the missing-template message.
std::string MensajePlantillaNoEncontrada(const std::string& plantilla);

class TPDFUnit40 {
 public:
  // Registers the six row sources with `engine`, which should serve this module only.
  TPDFUnit40(report::Engine& engine, const Catalogo& catalogo, TCodigoDeBarras& codigoDeBarras,
             TAddendaGenerica& addendaGenerica, MensajesAlUsuario& mensajes);
  ~TPDFUnit40();
  TPDFUnit40(const TPDFUnit40&) = delete;
  TPDFUnit40& operator=(const TPDFUnit40&) = delete;

  // Prints `CFD` through the template `RepFName`.  Returns when the output is finished.
  // A missing template is told to the user and thrown as PlantillaNoEncontrada before
  // the engine is touched; engine and document errors pass through.  The only change
  // made to `CFD` is the payroll summary perceptions added to its payroll object.
  void ExportaPDF(TCFD40& CFD, const std::string& PDFFName_or_PrinterName, const std::string& RepFName,
                  const std::string& LogoFName, const std::string& CondicionesVenta, TDestino40 Destino);

 private:
  void OlvidaDocumento();
  void ParametrosEncabezado();
  int ParametrosImpuestos();

  report::Engine& engine_;
  const Catalogo& catalogo_;
  TCodigoDeBarras& codigoDeBarras_;
  TAddendaGenerica& addendaGenerica_;
  MensajesAlUsuario& mensajes_;

  // The private copy of the document being printed; replaced on every run.
  xml::TXMLDocument XMLDocCopy;
  cfdv40::TXMLComprobante CFDCopy;
  // What the row sources read while the engine prints.
  DocumentoEnImpresion40 impresion_;

  FilasConceptos40 conceptos_;
  FilasPercepciones40 percepciones_;
  FilasDeducciones40 deducciones_;
  FilasIncapacidades40 incapacidades_;
  FilasOtrosPagos40 otrosPagos_;
  FilasPagos20 pagos_;
};

}  // namespace tz
