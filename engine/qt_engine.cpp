/*
 * Implements the report engine on an open template: values, pictures, a page list and data-view
 * connections are set on it, and execute() lays the document out once and sends it to a PDF file,
 * a printer or the preview. Setters check names against the open template immediately and throw
 * EngineError, so layout only meets names that exist. open() calls close(), which drops the
 * template and the state tied to it (pictures, page list, connections) but keeps values, row
 * sources and the destination. Layout reads file pictures lazily through the shared resources and
 * resolves each band to a registered row source. warnUnknownNames keeps its work in namesChecked_
 * across the documents of a batch.
 */
#include "engine/qt_engine.h"

#include <algorithm>

#include "engine/layout.h"
#include "engine/output.h"
#include "engine/printer_match.h"

#include <QGuiApplication>
#include <QPrinterInfo>

#include <cmath>
#include <cstdlib>

namespace tz::engine {

using report::ComponentKind;
using report::EngineError;

namespace {

std::string lower(std::string s) {
  // Lowercases ASCII only; the unsigned char cast keeps std::tolower defined for bytes above 127.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Why the preview window cannot or should not be shown; empty when it can.
std::string previewSuppressed() {
  const char* env = std::getenv("TEZMORA_NO_PREVIEW");
  // Any non-empty value other than "0" suppresses the window, so TEZMORA_NO_PREVIEW=0 leaves it
  // on.
  if (env && *env && std::string(env) != "0") return "TEZMORA_NO_PREVIEW is set";
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
    return "there is no display";
  return {};
}

// A picture given as a grid of black and white modules: one bit per module, with the
// resolution that makes its natural size that of the whole picture (a template showing it
// at its natural size sees no difference).  Null when the image has no such grid.
QImage moduleImage(const report::Image& image) {
  if (!image.hasModules()) return {};
  const int n = image.modules;
  // A single gray level other than pure black or white rules out one bit per module, and the
  // caller then falls back to an 8-bit grayscale copy.
  for (std::uint8_t v : image.moduleGray)
    if (v != 0 && v != 255) return {};
  QImage img(n, n, QImage::Format_Mono);
  img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  // Filled with index 1 (white) so only black modules need clearing. In Format_Mono the leftmost
  // pixel is the byte's top bit, hence 0x80 >> (x % 8); for x = 10 that clears 0x20 in byte 1.
  img.fill(1);
  for (int y = 0; y < n; ++y) {
    uchar* line = img.scanLine(y);
    for (int x = 0; x < n; ++x)
      if (image.moduleGray[static_cast<std::size_t>(y) * n + x] == 0) line[x / 8] &= static_cast<uchar>(~(0x80 >> (x % 8)));
  }
  // Pictures without a resolution of their own count as 96 dpi (layout.cpp).
  constexpr double kDotsPerMeterAt96Dpi = 96 / 0.0254;
  // Spreads the n modules over the picture's pixel size at 96 dpi. With n = 25 and width 100:
  // 3779.5 × 25 / 100 ≈ 945 dots per meter, so the 25 modules span the same physical width as 100
  // pixels would.
  img.setDotsPerMeterX(static_cast<int>(std::lround(kDotsPerMeterAt96Dpi * n / image.width)));
  img.setDotsPerMeterY(static_cast<int>(std::lround(kDotsPerMeterAt96Dpi * n / image.height)));
  return img;
}

}  // namespace

QtEngine::QtEngine(std::shared_ptr<SharedResources> shared)
    : shared_(shared ? std::move(shared) : std::make_shared<SharedResources>()),
      pdfFonts_(shared_->faces()) {}
QtEngine::~QtEngine() = default;

void QtEngine::registerRowSource(const std::string& name, report::RowSource* source) {
  // Registering a name again replaces the earlier source, and a null source only removes it. The
  // comparison here is exact, but resolve compares case-insensitively, so of two names differing
  // only in case the first registered wins.
  std::erase_if(sources_, [&](const auto& s) { return s.first == name; });
  if (source) sources_.emplace_back(name, source);
}

void QtEngine::setDestination(report::Destination destination, const std::string& outputFile) {
  destination_ = destination;
  // The file name is kept only for file output; choosing the printer or the preview forgets it.
  outputFile_ = destination == report::Destination::File ? outputFile : std::string();
}

void QtEngine::open(const std::string& templatePath) {
  // Values set with setParam survive reopening until clearParams. The printer request is reset so
  // warnPrinter only reports a selectPrinter made for this template.
  close();
  tpl_ = shared_->templateAt(templatePath);
  printerAsked_.clear();
  printerFound_ = false;
}

void QtEngine::close() {
  tpl_.reset();
  pictures_.clear();
  pageList_.clear();
  connections_.clear();
}

void QtEngine::clearParams() { params_.clear(); }

void QtEngine::requireTemplate() const {
  if (!tpl_) throw EngineError("no report template is open");
}

const Page* QtEngine::pageByFullName(const std::string& name) const {
  // A dotted name must start with the template's own name, as in "Report.Page"; an undotted one is
  // a bare page name.
  const auto dot = name.find('.');
  if (dot == std::string::npos) return tpl_->findPage(name);
  if (name.substr(0, dot) != tpl_->name) return nullptr;
  return tpl_->findPage(name.substr(dot + 1));
}

const Element* QtEngine::elementOn(const Page& page, const std::string& name) const {
  const Element* found = nullptr;
  // The first element with the name wins, in the order forEachSection visits the sections.
  forEachSection(page, [&](const Section& s) {
    for (const Element& e : s.elements)
      if (!found && e.name == name) found = &e;
  });
  return found;
}

ComponentKind QtEngine::findComponent(const std::string& name, const std::string& root) {
  requireTemplate();
  if (!root.empty()) {
    const Page* page = pageByFullName(root);
    if (!page) return ComponentKind::Absent;
    const Element* e = elementOn(*page, name);
    if (!e) return ComponentKind::Absent;
    return e->kind == Element::Kind::Image ? ComponentKind::Bitmap : ComponentKind::Other;
  }
  // Without a root, data views are looked up before pages, so a data view wins over a page of the
  // same name.
  if (tpl_->findDataView(name)) return ComponentKind::DataView;
  const auto dot = name.find('.');
  if (dot == std::string::npos) return tpl_->findPage(name) ? ComponentKind::Page : ComponentKind::Absent;
  if (name.substr(0, dot) != tpl_->name) return ComponentKind::Absent;
  const std::string rest = name.substr(dot + 1);
  const auto dot2 = rest.find('.');
  if (dot2 == std::string::npos) return tpl_->findPage(rest) ? ComponentKind::Page : ComponentKind::Absent;
  // "Report.Page.Component"
  const Page* page = tpl_->findPage(rest.substr(0, dot2));
  if (!page) return ComponentKind::Absent;
  const Element* e = elementOn(*page, rest.substr(dot2 + 1));
  if (!e) return ComponentKind::Absent;
  return e->kind == Element::Kind::Image ? ComponentKind::Bitmap : ComponentKind::Other;
}

const Element& QtEngine::bitmap(const std::string& page, const std::string& name) const {
  requireTemplate();
  const Page* p = pageByFullName(page);
  if (!p) throw EngineError("the template has no page \"" + page + "\"");
  const Element* e = elementOn(*p, name);
  if (!e) throw EngineError("the page \"" + page + "\" has no component \"" + name + "\"");
  if (e->kind != Element::Kind::Image)
    throw report::InvalidComponentType(page + "." + name, ComponentKind::Bitmap, ComponentKind::Other);
  return *e;
}

void QtEngine::setBitmapFile(const std::string& page, const std::string& name,
                             const std::string& path) {
  // Called only for its checks: it throws unless the page exists and the component is an image.
  bitmap(page, name);
  const Page* p = pageByFullName(page);
  // Only the path is recorded here; layout() reads the file later. A later call for the same page
  // and component replaces the entry, whichever setter made it.
  pictures_[{p->name, name}] = Picture{QImage(), path, false};
}

void QtEngine::setBitmapImage(const std::string& page, const std::string& name,
                              const report::Image& image) {
  bitmap(page, name);
  if (!image.valid())
    throw EngineError("the image for bitmap \"" + name + "\" is empty or inconsistent");
  // A pure black-and-white module grid becomes a 1-bit image; anything else is copied row by row
  // as 8-bit gray, width bytes per row.
  QImage img = moduleImage(image);
  if (img.isNull()) {
    img = QImage(image.width, image.height, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height; ++y)
      std::copy_n(image.gray.data() + static_cast<std::size_t>(y) * image.width, image.width,
                  img.scanLine(y));
  }
  const Page* p = pageByFullName(page);
  pictures_[{p->name, name}] = Picture{std::move(img), std::string(), true};
}

void QtEngine::setPageList(const std::vector<std::string>& pages) {
  requireTemplate();
  pageList_.clear();
  // Empty entries are skipped. An unknown page throws, leaving the list with the entries accepted
  // before it.
  for (const std::string& p : pages) {
    if (p.empty()) continue;
    if (!pageByFullName(p)) throw EngineError("the page list names \"" + p + "\", which the template does not have");
    pageList_.push_back(p);
  }
}

void QtEngine::setConnectionName(const std::string& dataView, const std::string& connection) {
  requireTemplate();
  if (!tpl_->findDataView(dataView))
    throw EngineError("the template has no data view \"" + dataView + "\"");
  // Overrides the template's own connections: resolve then tries only this one for the data view.
  connections_[dataView] = connection;
}

bool QtEngine::selectPrinter(const std::string& name) {
  // A PDF file needs no printer: asking the system for its printers costs more than writing
  // a one-page PDF (the print system's libraries load, its server is asked).  A later
  // printer run selects its own.
  if (destination_ == report::Destination::File) return false;
  // A list given through setInstalledPrinters replaces the print system's.
  const QStringList names = installed_ ? *installed_ : QPrinterInfo::availablePrinterNames();
  const int i = matchPrinter(names, QString::fromStdString(name));
  // Recorded even when nothing matches, so warnPrinter can name what was asked for. A failed match
  // keeps the printer chosen earlier.
  printerAsked_ = name;
  printerFound_ = i >= 0;
  if (i < 0) return false;
  printer_ = names[i];
  printerChosen_ = true;
  return true;
}

void QtEngine::setParam(const std::string& name, const std::string& value) {
  // Setting a name again replaces its value.
  params_.insert(QString::fromStdString(name), QString::fromStdString(value));
}

report::RowSource* QtEngine::resolve(const Band& band) const {
  const DataView* dv = tpl_->findDataView(band.dataView);
  std::vector<std::string> wanted;
  if (auto it = connections_.find(band.dataView); it != connections_.end()) wanted.push_back(it->second);
  else if (dv) wanted = dv->connections;
  const int line = dv ? dv->line : 0;
  if (wanted.empty())
    throw report::TemplateError(tpl_->path, line, "the data view \"" + band.dataView +
                                                      "\" has no connection to a row source");
  for (const std::string& w : wanted) {
    const std::string lw = lower(w);
    for (const auto& [n, src] : sources_)
      if (lower(n) == lw) return src;
  }
  std::string list;
  for (const std::string& w : wanted) list += (list.empty() ? "" : ", ") + w;
  throw report::TemplateError(tpl_->path, line, "the data view \"" + band.dataView +
                                                    "\" needs the row source " + list +
                                                    ", which the program does not provide");
}

std::vector<const Page*> QtEngine::printedPages() const {
  // With no page list only the first page prints. The list's entries were checked by setPageList,
  // so each lookup finds its page.
  if (pageList_.empty()) return {&tpl_->pages.front()};
  std::vector<const Page*> pages;
  for (const std::string& p : pageList_) pages.push_back(pageByFullName(p));
  return pages;
}

Document QtEngine::layout(const std::function<void(const LayoutProblem&)>& problem) {
  requireTemplate();
  if (!QGuiApplication::instance())
    throw EngineError("the report engine needs a running Qt application");
  LayoutRequest req;
  req.tpl = tpl_.get();
  req.pages = printedPages();
  for (auto& [key, pic] : pictures_) {
    // Only file pictures not yet decoded are read; a picture already holding an image keeps it on
    // later runs.
    if (pic.file.empty() || !pic.image.isNull()) continue;
    pic.image = shared_->picture(pic.file, key.second);
  }
  req.params = &params_;
  // Hands layout a pointer into pictures_, which stays valid while the map is not changed. An
  // unnamed element never gets a picture.
  req.image = [this](const Page& page, const Element& e, bool* fromProgram) -> const QImage* {
    auto it = pictures_.find({page.name, e.name});
    if (e.name.empty() || it == pictures_.end()) return nullptr;
    *fromProgram = it->second.fromProgram;
    return &it->second.image;
  };
  req.source = [this](const Band& band) { return resolve(band); };
  req.problem = problem;
  req.shapes = &shapes_;
  req.maxPages = pageLimit_;
  req.coverage = &coverage_;
  req.warn = [this](const std::string& texto) { messages_->Aviso(texto); };
  return layoutReport(req);
}

void QtEngine::warnUnknownNames(const std::vector<const Page*>& pages) {
  // Without contracts, a misspelt name cannot be told from an unset one, so nothing is checked.
  if (contracts_.empty()) return;
  // The columns of this run's rows, and those the same data view gets from the other
  // generations: one template serves them all, so a column only another generation's rows
  // have is no misspelling.  Asked once per band: a band's every name needs them.
  if (namesChecked_.tpl != tpl_ || namesChecked_.pages != pages) {
    namesChecked_ = {};
    namesChecked_.tpl = tpl_;
    namesChecked_.pages = pages;
    namesChecked_.uses = namesUsed(*tpl_, &pages);
  }
  // Memoises each band's columns for this call, while namesChecked_.merged keeps them across
  // calls.
  std::map<const Band*, std::optional<std::vector<std::string>>> columns;
  const ColumnsOf columnsOf = [&](const Band& band) -> std::optional<std::vector<std::string>> {
    if (auto it = columns.find(&band); it != columns.end()) return it->second;
    std::optional<std::vector<std::string>> names;
    try {
      std::vector<std::string> own;
      for (const report::Column& c : resolve(band)->columns()) own.push_back(c.name);
      auto& [rows, merged] = namesChecked_.merged[&band];
      // The merge is redone only when the rows' columns change. Contract columns equal to none
      // already present, ignoring case, are appended after the row's own columns: {Id, name} with
      // {NAME, Total} gives {Id, name, Total}.
      if (rows != own || merged.empty()) {
        merged = own;
        if (const auto otras = contractColumns(*tpl_, band, contracts_)) {
          for (const std::string& c : *otras) {
            const auto igual = [&](const std::string& n) {
              return QString::fromStdString(n).compare(QString::fromStdString(c), Qt::CaseInsensitive) == 0;
            };
            if (std::none_of(merged.begin(), merged.end(), igual)) merged.push_back(c);
          }
        }
        rows = std::move(own);
      }
      names = merged;
    } catch (const EngineError&) {
      names.reset();  // the layout has reported it already
    }
    return columns.emplace(&band, std::move(names)).first->second;
  };
  // What the names would give without this document's values depends only on the template,
  // its printed pages and the rows' columns: worked out once.  A document's values only
  // provide names, so when that finds nothing, neither does the document.
  const std::vector<NameUse>& uses = namesChecked_.uses;
  // Resolves every band that a name use belongs to first, so `columns` is complete before the key
  // is built from it.
  for (const NameUse& u : uses)
    if (u.band) columnsOf(*u.band);
  std::string key;
  for (const Page* p : pages) key.append(p->name).push_back('\n');
  for (const auto& [band, names] : columns) {
    key.append(band->dataView).push_back(':');
    if (names)
      for (const std::string& n : *names) key.append(n).push_back(',');
    key.push_back('\n');
  }
  // An unchanged key means the check without values would give the same answer, so it is not run
  // again.
  if (namesChecked_.key != key) {
    namesChecked_.key = key;
    namesChecked_.anything = !unknownNames(uses, contracts_, nullptr, columnsOf).empty();
  }
  if (!namesChecked_.anything) return;
  // Runs only when the check without values found something; it is run again with this run's
  // values, and each finding is reported at its template line.
  for (const Finding& f : unknownNames(uses, contracts_, &params_, columnsOf))
    messages_->Aviso(report::located(tpl_->path, f.line, f.text));
}

void QtEngine::warnPrinter() {
  if (printerAsked_.empty() || printerFound_) return;
  // Names the printer actually used: the chosen one, otherwise the system default unless output
  // goes to a printer file. When both are empty, the warning says the default printer.
  QString used = printer_;
  if (used.isEmpty() && printerFile_.isEmpty()) used = QPrinterInfo::defaultPrinterName();
  messages_->Aviso("printer \"" + printerAsked_ + "\" not found; printed on " +
                   (used.isEmpty() ? std::string("the default printer")
                                   : "\"" + used.toStdString() + "\""));
}

void QtEngine::execute() {
  // A dry run gathers every layout problem through the callback. It writes nothing, warns about no
  // names and adds nothing to pagesOutput_.
  if (dryRun_) {
    CheckedRun run{*tpl_, params_, {}};
    layout([&run](const LayoutProblem& p) { run.problems.push_back(p); });
    dryRun_(run);
    return;
  }
  Document doc = layout();
  // Name warnings come only after a layout that succeeded.
  warnUnknownNames(printedPages());
  switch (destination_) {
    case report::Destination::File:
      writePdf(doc, QString::fromStdString(outputFile_), &pdfImages_, &pdfFonts_);
      pagesOutput_ += doc.pages.size();
      break;
    case report::Destination::Printer:
      // The printer warning is given on printer runs only.
      warnPrinter();
      printDocument(doc, printer_, printerFile_);
      pagesOutput_ += doc.pages.size();
      break;
    case report::Destination::Preview:
      // A handler replaces the window entirely, even where the window could be shown. Preview
      // pages are not counted in pagesOutput_.
      if (previewHandler_) {
        previewHandler_(doc);
      } else if (const std::string why = previewSuppressed(); !why.empty()) {
        messages_->Aviso("the preview window was not shown: " + why);
      } else {
        showPreview(doc, printer_);
      }
      break;
  }
}

}  // namespace tz::engine
