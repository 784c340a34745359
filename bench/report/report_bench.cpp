// The whole conversion of a document as the program makes it: load the XML, ask for the
// complements the template is chosen by, fill the template through the generation's module
// and write the PDF with the Qt engine.  A CFDI 4.0, 3.3 and 3.2 invoice, each stamped and
// one page long.  Warm: the engine, catalogue and QR generator are reused between
// iterations, as the application context reuses them.
//
// The same document over and over lets every cache keyed by content (the QR picture's
// encoded form among them) skip its work; the *Distinct* runs print a different document
// each iteration (another UUID, folio and total, so another QR symbol), as a batch does.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QDir>

#include <benchmark/benchmark.h>

#include "addenda/generica.h"
#include "bench/common/qt_app.h"
#include "cfd/cfd.h"
#include "cfd/cfd33.h"
#include "cfd/cfd40.h"
#include "engine/qt_engine.h"
#include "qr/codigo_de_barras.h"
#include "report/mensajes.h"
#include "report/pdfunit.h"
#include "report/pdfunit33.h"
#include "report/pdfunit40.h"
#include "util/catalogo.h"

namespace {

using namespace tz;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stamped one-page invoices of the tests.
std::string stampedInvoice() { return readFile(std::string(TEZMORA_TEST_DATA) + "/report/factura.xml"); }
std::string stampedInvoice33() { return readFile(std::string(TEZMORA_TEST_DATA) + "/report/cfdi33/factura.xml"); }
std::string stampedInvoice32() { return readFile(std::string(TEZMORA_TEST_DATA) + "/report/cfd2x/cfdi32.xml"); }

// What differs between the generations measured: the document class, the module, the
// destination type and the complements the pipeline asks about.
struct Generacion40 {
  using Documento = TCFD40;
  using Unidad = TPDFUnit40;
  static constexpr TDestino40 kArchivo = TDestino40::rdFile40;
  template <class D>
  static void Pregunta(D& doc) {
    benchmark::DoNotOptimize(doc.TieneNomina());
    benchmark::DoNotOptimize(doc.TieneRecepcionDePagos());
  }
};

struct Generacion33 {
  using Documento = TCFD33;
  using Unidad = TPDFUnit33;
  static constexpr TDestino33 kArchivo = TDestino33::rdFile33;
  static void Pregunta(Documento& doc) { Generacion40::Pregunta(doc); }
};

struct Generacion32 {
  using Documento = TCFD;
  using Unidad = TPDFUnit;
  static constexpr report::Destination kArchivo = report::Destination::File;
  static void Pregunta(Documento& doc) { benchmark::DoNotOptimize(doc.TieneNomina()); }
};

// `n` copies of `xml`, each with its own stamp UUID, folio and total: what changes from one
// document of a batch to the next, and what the QR symbol is made of.
std::vector<std::string> distinctDocuments(const std::string& xml, int n) {
  const auto replaceValue = [](std::string& s, const std::string& attribute, const std::string& value) {
    const std::string start = " " + attribute + "=\"";
    const auto a = s.find(start);
    if (a == std::string::npos) return;
    const auto b = s.find('"', a + start.size());
    s.replace(a + start.size(), b - a - start.size(), value);
  };
  std::vector<std::string> docs;
  for (int i = 0; i < n; ++i) {
    std::string d = xml;
    char uuid[40];
    std::snprintf(uuid, sizeof uuid, "6F1A2B3C-4D5E-4F60-8A1B-%012d", i);
    const auto tfd = d.find("TimbreFiscalDigital ");
    std::string stamp = d.substr(tfd);
    replaceValue(stamp, "UUID", uuid);
    d.replace(tfd, std::string::npos, stamp);
    replaceValue(d, "Folio", std::to_string(1000 + i));
    replaceValue(d, "Total", std::to_string(100 + i) + ".00");
    docs.push_back(std::move(d));
  }
  return docs;
}

// The same invoice with `n` concepts, each with its taxes.
std::string invoiceWithConcepts(int n) {
  std::string xml = stampedInvoice();
  const std::string open = "<cfdi:Concepto ";
  const std::string close = "</cfdi:Concepto>";
  const auto a = xml.find(open);
  const auto b = xml.find(close, a) + close.size();
  const std::string one = xml.substr(a, b - a);
  std::string many;
  many.reserve(one.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) many += one;
  xml.replace(a, b - a, many);
  return xml;
}

// The program's share is measured against an engine that only reads every row (no
// layout, no PDF).
class RowReadingEngine final : public report::Engine {
 public:
  void registerRowSource(const std::string& name, report::RowSource* source) override {
    if (source) sources_.emplace_back(name, source);
  }
  void setDestination(report::Destination, const std::string&) override {}
  void open(const std::string&) override {}
  void clearParams() override {}
  report::ComponentKind findComponent(const std::string& name, const std::string& root) override {
    if (root.empty()) return name == "DataView1" ? report::ComponentKind::DataView : report::ComponentKind::Page;
    return report::ComponentKind::Bitmap;
  }
  void setBitmapFile(const std::string&, const std::string&, const std::string&) override {}
  void setBitmapImage(const std::string&, const std::string&, const report::Image&) override {}
  void setPageList(const std::vector<std::string>&) override {}
  void setConnectionName(const std::string&, const std::string&) override {}
  bool selectPrinter(const std::string&) override { return false; }
  void setParam(const std::string& name, const std::string& value) override {
    benchmark::DoNotOptimize(name.size() + value.size());
  }
  void execute() override {
    for (auto& [name, source] : sources_) {
      const int n = source->open();
      benchmark::DoNotOptimize(source->columns());
      for (int i = 0; i < n; ++i) {
        report::RowWriter w;
        source->row(i, w);
        benchmark::DoNotOptimize(w.values().data());
      }
    }
  }
  void close() override {}

 private:
  std::vector<std::pair<std::string, report::RowSource*>> sources_;
};

// A module with what the application context gives it, over either engine.
template <class Motor, class Generacion>
struct Context {
  Context()
      : catalogo(std::string(TEZMORA_SOURCE_DIR) + "/templates/Catalogo.ini"),
        unidad(motor, catalogo, qr, addenda, mensajes) {}
  Motor motor;
  Catalogo catalogo;
  TCodigoDeBarras qr;
  TAddendaGenerica addenda;
  MensajesEnConsola mensajes;
  typename Generacion::Unidad unidad;
};

// Loads and prints one of the documents per iteration, in turn, as the pipeline does; false
// when one does not load.
template <class Motor, class Generacion>
bool printEach(benchmark::State& state, const std::vector<std::string>& xmls, Context<Motor, Generacion>& ctx,
               const std::string& pdf) {
  const std::string plantilla = std::string(TEZMORA_SOURCE_DIR) + "/templates/factura.xml";
  std::size_t next = 0;
  std::string written;
  for (auto _ : state) {
    const std::string& xml = xmls[next % xmls.size()];
    // Each distinct document to a file of its own, as a batch writes them: renaming over
    // the same file every time would have the file system write each one to disk at once.
    const std::string out = xmls.size() > 1 ? pdf + "." + std::to_string(next) + ".pdf" : pdf;
    ++next;
    typename Generacion::Documento doc;
    if (!doc.LoadFromString(xml)) {
      state.SkipWithError(doc.LastError().c_str());
      return false;
    }
    // The pipeline chooses the template from these.
    Generacion::Pregunta(doc);
    ctx.unidad.ExportaPDF(doc, out, plantilla, "", "", Generacion::kArchivo);
    if (out != pdf) {
      if (!written.empty()) std::filesystem::remove(written);
      written = out;
    }
  }
  if (!written.empty()) std::filesystem::rename(written, pdf);
  return true;
}

template <class Generacion = Generacion40>
void convert(benchmark::State& state, const std::vector<std::string>& xmls) {
  bench::ensureApplication();
  Context<engine::QtEngine, Generacion> ctx;
  const std::string pdf = QDir::tempPath().toStdString() + "/tezmora_report_bench.pdf";
  if (!printEach(state, xmls, ctx, pdf)) return;
  state.counters["pdf_bytes"] = static_cast<double>(std::filesystem::file_size(pdf));
}

template <class Generacion = Generacion40>
void convert(benchmark::State& state, const std::string& xml) {
  convert<Generacion>(state, std::vector<std::string>{xml});
}

template <class Generacion = Generacion40>
void parametersOnly(benchmark::State& state, const std::string& xml) {
  Context<RowReadingEngine, Generacion> ctx;
  printEach(state, {xml}, ctx, "x.pdf");
}

void StampedInvoiceWithoutRendering(benchmark::State& state) { parametersOnly(state, stampedInvoice()); }
BENCHMARK(StampedInvoiceWithoutRendering)->Unit(benchmark::kMillisecond);

void Invoice300ConceptsWithoutRendering(benchmark::State& state) { parametersOnly(state, invoiceWithConcepts(300)); }
BENCHMARK(Invoice300ConceptsWithoutRendering)->Unit(benchmark::kMillisecond);

void StampedInvoiceToPdf(benchmark::State& state) { convert(state, stampedInvoice()); }
BENCHMARK(StampedInvoiceToPdf)->Unit(benchmark::kMillisecond);

// More documents than any cache keeps.  The CPU time is the whole process's: work Qt hands
// to its own threads (scaling large pictures) counts too.
constexpr int kDistinct = 500;

void StampedInvoiceDistinctToPdf(benchmark::State& state) {
  static const std::vector<std::string> docs = distinctDocuments(stampedInvoice(), kDistinct);
  convert(state, docs);
}
BENCHMARK(StampedInvoiceDistinctToPdf)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void StampedInvoice33DistinctToPdf(benchmark::State& state) {
  static const std::vector<std::string> docs = distinctDocuments(stampedInvoice33(), kDistinct);
  convert<Generacion33>(state, docs);
}
BENCHMARK(StampedInvoice33DistinctToPdf)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void StampedInvoice33ToPdf(benchmark::State& state) { convert<Generacion33>(state, stampedInvoice33()); }
BENCHMARK(StampedInvoice33ToPdf)->Unit(benchmark::kMillisecond);

void StampedInvoice32WithoutRendering(benchmark::State& state) {
  parametersOnly<Generacion32>(state, stampedInvoice32());
}
BENCHMARK(StampedInvoice32WithoutRendering)->Unit(benchmark::kMillisecond);

void StampedInvoice32ToPdf(benchmark::State& state) { convert<Generacion32>(state, stampedInvoice32()); }
BENCHMARK(StampedInvoice32ToPdf)->Unit(benchmark::kMillisecond);

void Invoice300ConceptsToPdf(benchmark::State& state) { convert(state, invoiceWithConcepts(300)); }
BENCHMARK(Invoice300ConceptsToPdf)->Unit(benchmark::kMillisecond);

}  // namespace
