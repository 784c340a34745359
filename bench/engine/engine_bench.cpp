// Whole runs through the engine interface, as the report module makes them: open the
// template, set images and parameters, lay out, write the PDF.
#include "sample.h"

#include "bench/common/qt_app.h"
#include "engine/output.h"
#include "engine/pdf_fonts.h"
#include "engine/pdf_images.h"
#include "engine/qt_engine.h"

#include <QDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>

namespace {

using namespace tz;

std::string templatePath() {
  const std::string shipped = std::string(TEZMORA_SOURCE_DIR) + "/templates/factura.xml";
  if (std::filesystem::exists(shipped)) return shipped;
  return std::string(TEZMORA_SOURCE_DIR) + "/tests/data/engine/invoice.xml";
}

void invoiceToPdf(benchmark::State& state) {
  bench::ensureApplication();
  const std::string dir = QDir::tempPath().toStdString();
  const std::string pdf = dir + "/tezmora_engine_bench.pdf";
  const std::string logo = dir + "/tezmora_engine_bench_logo.png";
  engine::sample::writeLogo(logo);
  const report::Image qr = engine::sample::qrLikeImage();
  engine::sample::Concepts concepts(static_cast<int>(state.range(0)));
  engine::QtEngine e;
  e.registerRowSource("cfdRvDatasetConn40", &concepts);
  const std::string main = "Report2.MainPage";
  for (auto _ : state) {
    e.setDestination(report::Destination::File, pdf);
    e.open(templatePath());
    e.clearParams();
    if (report::requireComponent(e, report::ComponentKind::Bitmap, "Bitmap1", main))
      e.setBitmapFile(main, "Bitmap1", logo);
    if (report::requireComponent(e, report::ComponentKind::Bitmap, "QRCode", main))
      e.setBitmapImage(main, "QRCode", qr);
    e.setConnectionName("DataView1", "cfdRvDataSetConn40");
    e.selectPrinter(pdf);
    engine::sample::setInvoiceParams(e);
    e.execute();
    e.close();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["pdf_KB"] = static_cast<double>(std::filesystem::file_size(pdf)) / 1024.0;
  std::filesystem::remove(pdf);
  std::filesystem::remove(logo);
}

BENCHMARK(invoiceToPdf)->Arg(20)->Arg(500)->Unit(benchmark::kMillisecond);

// The parts of a run, to see where the time goes: the layout alone (pdf:0), and the
// layout plus PDF generation in memory (no file) with pictures compressed and font files
// read once (pdf:1), without pictures (pdf:2), with nothing kept from run to run (pdf:3,
// the first PDF a program writes) and with only the pictures kept (pdf:4).
void invoiceParts(benchmark::State& state) {
  bench::ensureApplication();
  const bool render = state.range(1) != 0;
  const std::string dir = QDir::tempPath().toStdString();
  const std::string logo = dir + "/tezmora_engine_bench_logo.png";
  engine::sample::writeLogo(logo);
  engine::sample::Concepts concepts(static_cast<int>(state.range(0)));
  engine::QtEngine e;
  e.registerRowSource("cfdRvDatasetConn40", &concepts);
  const std::string main = "Report2.MainPage";
  e.open(templatePath());
  e.setBitmapFile(main, "Bitmap1", logo);
  e.setBitmapImage(main, "QRCode", engine::sample::qrLikeImage());
  engine::sample::setInvoiceParams(e);
  const bool noImages = state.range(1) == 2;
  const bool uncached = state.range(1) == 3;
  const bool freshFonts = state.range(1) == 4;
  engine::PdfImageCache images;
  engine::PdfFontCache fonts;
  for (auto _ : state) {
    engine::Document doc = e.layout();
    if (noImages)
      for (auto& page : doc.pages)
        std::erase_if(page.items, [](const engine::Item& it) { return std::holds_alternative<engine::ImageRun>(it); });
    if (render && freshFonts) {
      engine::PdfFontCache fresh;
      benchmark::DoNotOptimize(engine::renderPdf(doc, &images, &fresh));
    } else if (render) {
      benchmark::DoNotOptimize(uncached ? engine::renderPdf(doc) : engine::renderPdf(doc, &images, &fonts));
    }
    benchmark::DoNotOptimize(doc);
  }
  std::filesystem::remove(logo);
}

BENCHMARK(invoiceParts)->ArgNames({"rows", "pdf"})->Args({20, 0})->Args({20, 1})->Args({20, 2})->Args({20, 3})->Args({20, 4})->Args({500, 0})->Args({500, 1})->Unit(benchmark::kMillisecond);

}  // namespace
