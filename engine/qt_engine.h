#pragma once
// The report engine on Qt: our XML templates, laid out once into a display list, painted
// to a PDF file, the preview window or a printer.
#include "engine/coverage.h"
#include "engine/document.h"
#include "engine/layout.h"
#include "engine/pdf_fonts.h"
#include "engine/pdf_images.h"
#include "engine/shared_resources.h"
#include "engine/template.h"
#include "engine/template_check.h"
#include "report/contrato.h"
#include "report/engine.h"
#include "report/mensajes.h"

#include <QHash>
#include <QImage>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tz::engine {

// One engine serves one conversion at a time, on one thread.  Engines on other threads may
// share what never changes once read (`shared`: parsed templates, decoded pictures, font
// files); each keeps its own values, pages and output state.
class QtEngine final : public report::Engine {
 public:
  // `shared` null: resources of its own.
  explicit QtEngine(std::shared_ptr<SharedResources> shared = nullptr);
  ~QtEngine() override;

  void registerRowSource(const std::string& name, report::RowSource* source) override;
  void setDestination(report::Destination destination, const std::string& outputFile) override;
  void open(const std::string& templatePath) override;
  void clearParams() override;
  report::ComponentKind findComponent(const std::string& name,
                                      const std::string& root = {}) override;
  void setBitmapFile(const std::string& page, const std::string& name,
                     const std::string& path) override;
  void setBitmapImage(const std::string& page, const std::string& name,
                      const report::Image& image) override;
  void setPageList(const std::vector<std::string>& pages) override;
  void setConnectionName(const std::string& dataView, const std::string& connection) override;
  bool selectPrinter(const std::string& name) override;
  void setParam(const std::string& name, const std::string& value) override;
  void execute() override;
  void close() override;

  // Lays the open template out with the current values, without output.
  Document layout(const std::function<void(const LayoutProblem&)>& problem = {});

  // Receives the laid-out document instead of the preview window.  The window is also not
  // shown where nobody could see it (the offscreen platform, or TEZMORA_NO_PREVIEW set);
  // then this handler, if any, is all that happens.
  using PreviewHandler = std::function<void(const Document&)>;
  void setPreviewHandler(PreviewHandler handler) { previewHandler_ = std::move(handler); }

  // Where the engine's warnings go (a printer that was not found, a {Name} that prints
  // blank because nothing provides it); standard error unless set.  Not owned.
  void setMessages(MensajesAlUsuario* messages) { messages_ = messages ? messages : &console_; }

  // The names the program can ever set, of every generation (one template often serves
  // several).  With them, a run warns about every name its printed pages use that neither
  // they nor the run provide; without them it cannot tell a misspelling from an unset value.
  void setContracts(std::vector<const ContratoDePlantilla*> contracts) {
    contracts_ = std::move(contracts);
    namesChecked_ = {};
  }

  // What a run looked like, for the template check: the open template, the values set,
  // and what the layout had to cut or draw over.
  struct CheckedRun {
    const Template& tpl;
    const QHash<QString, QString>& params;
    std::vector<LayoutProblem> problems;
  };
  // Set: execute() lays the report out and hands the run over instead of producing any
  // output.  Empty: normal runs.
  void setDryRun(std::function<void(const CheckedRun&)> dryRun) { dryRun_ = std::move(dryRun); }

  // Pages this engine has written to PDF files and printers so far.
  std::size_t pagesOutput() const { return pagesOutput_; }

  // Printer output goes to this PDF file through the printer driver (no printer needed).
  void setPrinterOutputFile(const QString& path) { printerFile_ = path; }

  // The most pages one run may print (kDefaultPageLimit unless changed); a run that needs
  // more stops with an EngineError before anything is written.
  void setPageLimit(int pages) { pageLimit_ = pages; }
  int pageLimit() const { return pageLimit_; }

  // The printer a printer run uses; empty for the system default.
  const QString& printer() const { return printer_; }
  // Printers selectPrinter() chooses from; the system's list unless replaced (tests).
  void setInstalledPrinters(std::optional<QStringList> names) { installed_ = std::move(names); }

 private:
  struct Picture {
    QImage image;
    std::string file;     // read when the report runs
    bool fromProgram = false;
  };
  const Page* pageByFullName(const std::string& name) const;
  const Element* elementOn(const Page& page, const std::string& name) const;
  const Element& bitmap(const std::string& page, const std::string& name) const;
  report::RowSource* resolve(const Band& band) const;
  void requireTemplate() const;

  std::shared_ptr<SharedResources> shared_;
  report::Destination destination_ = report::Destination::Preview;
  std::string outputFile_;
  std::shared_ptr<const Template> tpl_;
  QHash<QString, QString> params_;
  std::map<std::pair<std::string, std::string>, Picture> pictures_;
  std::vector<std::string> pageList_;
  std::map<std::string, std::string> connections_;  // data view -> connection
  std::vector<std::pair<std::string, report::RowSource*>> sources_;
  QString printer_;
  bool printerChosen_ = false;
  std::optional<QStringList> installed_;
  PreviewHandler previewHandler_;
  QString printerFile_;
  TextShapes shapes_;        // labels laid out once for every run
  PdfImageCache pdfImages_;  // the logo compressed once for every PDF
  PdfFontCache pdfFonts_;    // raw fonts seen, and their faces read once for every PDF
  std::size_t pagesOutput_ = 0;
  MensajesEnConsola console_;
  MensajesAlUsuario* messages_ = &console_;
  std::vector<const ContratoDePlantilla*> contracts_;
  std::function<void(const CheckedRun&)> dryRun_;
  std::string printerAsked_;  // by this run's selectPrinter, and whether it was found
  bool printerFound_ = false;

  // Whether the names the printed pages use could need a warning at all, for the template,
  // pages and columns of `key`; and what that is worked out from, kept while the template
  // and its printed pages stay the same (every document of a batch).
  struct NamesChecked {
    std::shared_ptr<const Template> tpl;
    std::vector<const Page*> pages;
    std::vector<NameUse> uses;
    // A band's row columns, as the rows gave them and with the other generations' added.
    std::map<const Band*, std::pair<std::vector<std::string>, std::vector<std::string>>> merged;
    std::string key;
    bool anything = true;
  } namesChecked_;

  // The template's first page, or those of the page list.
  std::vector<const Page*> printedPages() const;
  void warnUnknownNames(const std::vector<const Page*>& pages);
  void warnPrinter();
  GlyphCoverage coverage_;   // which characters the installed fonts have, found out once
  int pageLimit_ = kDefaultPageLimit;
};

}  // namespace tz::engine
