// Renders the shipped templates with the sample documents, one PDF per run, for looking at
// the pages:  render_templates [--qt] OUTDIR [RUN...]   (no RUN: all of them)
// --qt writes the same pages through QPdfWriter, to compare the two PDF writers.
// With --runs instead of OUTDIR it prints, for each page, every text line with its top and
// bottom in millimetres, to check the layout numerically.
#include "samples.h"

#include "engine/output.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace tz::templates;

// One renderable case: name selects it on the command line and names the output, tpl is the
// template file, and make builds a fresh sample on each call.
struct Run {
  const char* name;
  const char* tpl;
  std::function<sample::Document()> make;
};

// Takes a sample by value, applies an add-on such as addCartaPorte and returns the result, so a
// table entry can combine the two in one lambda.
sample::Document with(sample::Document d, void (*extra)(sample::Document&)) {
  extra(d);
  return d;
}

// Built once on the first call; its order is the order of rendering and of the usage list.
const std::vector<Run>& runs() {
  static const std::vector<Run> all = {
      {"factura40", "factura.xml", [] { return sample::invoice40(); }},
      {"factura40-cartaporte", "factura.xml", [] { return with(sample::invoice40(), sample::addCartaPorte); }},
      {"factura40-addenda", "factura.xml", [] { return with(sample::invoice40(), sample::addAddenda); }},
      {"factura40-acuse", "factura.xml", [] { return with(sample::invoice40(), sample::addAcuse); }},
      {"factura40-usd", "factura.xml", [] { return sample::invoice40Usd(); }},
      {"factura40-300", "factura.xml", [] { return sample::invoice40(300); }},
      {"factura33", "factura.xml", [] { return sample::invoice33(); }},
      {"factura33-cartaporte", "factura.xml", [] { return with(sample::invoice33(), sample::addCartaPorte); }},
      {"factura32", "factura.xml", [] { return sample::invoice32(); }},
      {"cfd22", "factura.xml", [] { return sample::cfd22(); }},
      {"nomina40", "nomina.xml", [] { return sample::payroll40(); }},
      {"nomina32", "nomina.xml", [] { return sample::payroll32(); }},
      {"pagos40", "pagos.xml", [] { return sample::payment40(); }},
      {"pagos33", "pagos.xml", [] { return sample::payment33(); }},
  };
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTDIR [RUN...]\nruns:", argv[0]);
    for (const Run& r : runs()) std::fprintf(stderr, " %s", r.name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  // Created only after the usage check and before any engine, image or font work, which need an
  // application object.
  QApplication app(argc, argv);
  // --qt shifts the arguments by one so that OUTDIR is argv[1] again; with nothing after it the
  // program exits with 2.
  const bool viaQt = std::string(argv[1]) == "--qt";
  if (viaQt) {
    --argc;
    ++argv;
    if (argc < 2) return 2;
  }
  const std::string dir = argv[1];
  const bool dump = dir == "--runs";
  // Dump mode writes no files, so no logo is made and layout gets an empty path, which makes
  // prepare skip the logo picture.
  const std::string logo = dump ? std::string() : dir + "/logo.png";
  if (!dump) sample::writeLogo(logo);
  int failures = 0;
  for (const Run& r : runs()) {
    // With no RUN names every case is wanted; otherwise a case runs when any argument equals its
    // name, and unknown names match nothing.
    bool wanted = argc == 2;
    for (int i = 2; i < argc; ++i) wanted = wanted || std::string(argv[i]) == r.name;
    if (!wanted) continue;
    try {
      // Each case constructs its own engine, so state set for one template is not reused by the
      // next.
      tz::engine::QtEngine engine;
      if (dump) {
        const tz::engine::Document doc = sample::layout(engine, sample::templatePath(r.tpl), r.make(), "");
        // Positions are in points, and multiplying by 25.4 / 72 gives millimetres, so a top of 144
        // prints as 50.80.
        for (std::size_t p = 0; p < doc.pages.size(); ++p)
          for (const auto& item : doc.pages[p].items)
            if (const auto* t = std::get_if<tz::engine::TextRun>(&item))
              std::printf("%s p%zu %7.2f %7.2f %7.2f  %s\n", r.name, p + 1, t->x * 25.4 / 72,
                          t->top * 25.4 / 72, t->bottom * 25.4 / 72, t->text.toStdString().c_str());
        continue;
      }
      const std::string pdf = dir + "/" + r.name + ".pdf";
      if (viaQt) {
        const tz::engine::Document doc = sample::layout(engine, sample::templatePath(r.tpl), r.make(), logo);
        QFile out(QString::fromStdString(pdf));
        // A failed open or a negative write count throws, so the case counts as a failure like any
        // other exception.
        if (!out.open(QIODevice::WriteOnly) || out.write(tz::engine::renderPdfWithQt(doc)) < 0)
          throw std::runtime_error("cannot write " + pdf);
      } else {
        sample::renderPdf(engine, sample::templatePath(r.tpl), r.make(), pdf, logo);
      }
      std::printf("%s/%s.pdf\n", dir.c_str(), r.name);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", r.name, e.what());
      ++failures;
    }
  }
  // Exits with 1 when any case failed and 0 otherwise; 2 is kept for usage errors.
  return failures ? 1 : 0;
}
