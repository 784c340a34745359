#pragma once
// What the harnesses that lay pages out share: one offscreen Qt application for the whole
// process (fonts need it), started before the first input, and a run of a template to a
// PDF in memory.
#include <QApplication>
#include <QHash>
#include <QString>

#include <cstdlib>
#include <string>

#include "engine/coverage.h"
#include "engine/layout.h"
#include "engine/output.h"
#include "engine/pdf_fonts.h"
#include "engine/pdf_images.h"
#include "engine/template.h"
#include "report/engine.h"

namespace tz::fuzz {

// Never destroyed: libFuzzer ends the process with exit(), and a QApplication torn down
// among the other static objects crashes on the parts of Qt already gone.
inline void StartQt() {
  static QApplication* app = nullptr;
  if (app) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "tezmora_fuzz";
  static char* argv[] = {name, nullptr};
  app = new QApplication(argc, argv);
}

// Runs stop early here: a page more says nothing new about the code and costs time.
inline constexpr int kPaginas = 20;

// Lays every page of the template out with these parameters (every band prints `filas`)
// and writes the PDF in memory.  An engine error is an answer, not a finding.
inline void Imprime(const engine::Template& t, const QHash<QString, QString>& params, report::RowSource* filas) {
  static engine::PdfImageCache imagenes;
  static engine::PdfFontCache fuentes;
  static engine::GlyphCoverage cobertura;
  engine::LayoutRequest req;
  req.tpl = &t;
  for (const engine::Page& p : t.pages) req.pages.push_back(&p);
  req.params = &params;
  req.source = [filas](const engine::Band&) -> report::RowSource* {
    if (!filas) throw report::EngineError("no rows here");
    return filas;
  };
  req.maxPages = kPaginas;
  req.coverage = &cobertura;
  req.warn = [](const std::string&) {};
  try {
    const engine::Document doc = engine::layoutReport(req);
    engine::renderPdf(doc, &imagenes, &fuentes);
  } catch (const report::EngineError&) {
  }
  // Qt lets go of font engines it no longer uses on a timer; without an event loop every
  // size and family ever asked for would be kept, and each run would get slower.
  QCoreApplication::processEvents();
}

}  // namespace tz::fuzz
