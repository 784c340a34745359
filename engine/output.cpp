/*
 * Turns a laid-out Document into output: PDF bytes, a PDF file, a printer job or a preview window.
 * renderPdf tries the direct PDF writer first and falls back to QPdfWriter. Qt's output is then
 * patched with an incremental update that carries the title and author in the document
 * information. writePdf builds the whole file in memory before touching the disk and commits it
 * through QSaveFile. Printing and preview share setUpPrinter and paintOn, which apply the first
 * page's layout and hand the pages to paintDocument.
 */
#include "engine/output.h"

#include "engine/painter_backend.h"
#include "engine/pdf_fonts.h"
#include "engine/pdf_images.h"
#include "engine/pdf_writer.h"
#include "report/engine.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <map>
#include <optional>
#include <vector>

namespace tz::engine {

using report::OutputError;

namespace {

// Values read from Qt's trailer. root and startxref are kept as the digits found, ready to copy
// into the new trailer; info is -1 when the trailer names no /Info object.
struct Trailer {
  int size = 0;
  QByteArray root;
  int info = -1;
  QByteArray startxref;
};

// The trailer Qt writes at the end of the file.
std::optional<Trailer> lastTrailer(const QByteArray& pdf) {
  // Only the last 2048 bytes are searched. The pattern is anchored at the end, so a trailer only
  // counts if %%EOF (plus trailing whitespace) closes the file.
  const qsizetype tail = std::max<qsizetype>(0, pdf.size() - 2048);
  const QString end = QString::fromLatin1(pdf.mid(tail));
  static const QRegularExpression trailerRe(
      QStringLiteral("trailer\\s*<<(.*?)>>\\s*startxref\\s*(\\d+)\\s*%%EOF\\s*$"),
      QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch m = trailerRe.match(end);
  if (!m.hasMatch()) return std::nullopt;
  const QString dict = m.captured(1);
  static const QRegularExpression sizeRe("/Size\\s+(\\d+)");
  static const QRegularExpression rootRe("/Root\\s+(\\d+)\\s+0\\s+R");
  static const QRegularExpression infoRe("/Info\\s+(\\d+)\\s+0\\s+R");
  const QRegularExpressionMatch size = sizeRe.match(dict);
  const QRegularExpressionMatch root = rootRe.match(dict);
  // Without /Size or /Root no valid update can be written, so the caller keeps the file unchanged.
  if (!size.hasMatch() || !root.hasMatch()) return std::nullopt;
  const QRegularExpressionMatch info = infoRe.match(dict);
  Trailer t;
  t.size = size.captured(1).toInt();
  t.root = root.captured(1).toLatin1();
  t.info = info.hasMatch() ? info.captured(1).toInt() : -1;
  t.startxref = m.captured(2).toLatin1();
  return t;
}

// Appends an incremental update: the given object replaces or adds to Qt's, and a
// cross-reference section points back at Qt's.  Readers take the newest version of every
// object.
void appendUpdate(QByteArray& pdf, const Trailer& t, int size, int infoObj, const QByteArray& info) {
  // The new object must start on its own line.
  if (!pdf.endsWith('\n')) pdf += '\n';
  // The object's offset is the buffer size before the object is appended, so this entry has to be
  // built before the next line. Each entry is 20 bytes: with a 5000-byte file it reads "0000005000
  // 00000 n " and a newline.
  QByteArray xref = "xref\n0 1\n0000000000 65535 f \n";
  xref += QByteArray::number(infoObj) + " 1\n" + QByteArray::number(pdf.size()).rightJustified(10, '0') +
          " 00000 n \n";
  pdf += QByteArray::number(infoObj) + " 0 obj\n" + info + "\nendobj\n";
  const qsizetype xrefOffset = pdf.size();
  pdf += xref;
  // /Prev points readers at Qt's cross-reference section, where every object not replaced here is
  // still found.
  pdf += "trailer\n<<\n/Size " + QByteArray::number(size) + "\n/Root " + t.root + " 0 R\n/Info " +
         QByteArray::number(infoObj) + " 0 R\n/Prev " + t.startxref + "\n>>\nstartxref\n" +
         QByteArray::number(xrefOffset) + "\n%%EOF\n";
}

}  // namespace

QByteArray renderPdfWithQt(const Document& doc) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    // One device unit per point: the display list is in points, so nothing is rescaled.
    writer.setResolution(72);
    writer.setCreator(QStringLiteral("Tezmora"));
    writer.setTitle(doc.title);
    if (!doc.pages.empty()) writer.setPageLayout(pageLayoutOf(doc.pages.front()));
    QPainter painter;
    if (!painter.begin(&writer)) throw OutputError("the PDF writer could not start");
    paintDocument(doc, writer, painter);
    painter.end();
  }
  QByteArray pdf = buffer.buffer();
  // QPdfWriter has no author field, so the document information is replaced by ours.
  const std::optional<Trailer> t = lastTrailer(pdf);
  if (!t) return pdf;  // not the file layout we know: keep Qt's information as it is
  int size = t->size;
  // An existing Info object number is reused so that the new object replaces it. Otherwise the
  // number /Size gives is taken and size grows: with /Size 12 and no /Info, infoObj is 12 and the
  // new /Size is 13.
  const int infoObj = t->info >= 0 ? t->info : size++;
  appendUpdate(pdf, *t, size, infoObj, pdfDocumentInfo(doc.title, doc.author));
  return pdf;
}

QByteArray renderPdf(const Document& doc, PdfImageCache* images, PdfFontCache* fonts) {
  std::optional<PdfImageCache> ownImages;
  std::optional<PdfFontCache> ownFonts;
  // A cache that is not given is made locally and lasts only for this call.
  if (!images) images = &ownImages.emplace();
  if (!fonts) fonts = &ownFonts.emplace();
  // When writeDirectPdf returns no bytes, Qt draws the document instead.
  if (std::optional<QByteArray> pdf = writeDirectPdf(doc, *fonts, *images)) return std::move(*pdf);
  return renderPdfWithQt(doc);
}

void writePdf(const Document& doc, const QString& path, PdfImageCache* images, PdfFontCache* fonts) {
  if (path.isEmpty()) throw OutputError("no PDF file name was given");
  const std::string shown = QDir::toNativeSeparators(path).toStdString();
  // Lay the bytes out in memory first: a failure there leaves nothing on disk at all.
  const QByteArray pdf = renderPdf(doc, images, fonts);
  QSaveFile file(path);
  // Qt's error text is replaced by a plainer one when the parent folder is missing or is not a
  // folder.
  if (!file.open(QIODevice::WriteOnly)) {
    const QFileInfo dir(QFileInfo(path).absolutePath());
    std::string why = file.errorString().toStdString();
    if (!dir.exists()) why = "the folder " + QDir::toNativeSeparators(dir.filePath()).toStdString() + " does not exist";
    else if (!dir.isDir()) why = QDir::toNativeSeparators(dir.filePath()).toStdString() + " is not a folder";
    throw OutputError("cannot write the PDF file " + shown + ": " + why);
  }
  // On a short write, cancelWriting discards the temporary file, so any existing file at path
  // stays as it was.
  if (file.write(pdf) != pdf.size()) {
    const std::string why = file.errorString().toStdString();
    file.cancelWriting();
    throw OutputError("cannot write the PDF file " + shown + ": " + why);
  }
  if (!file.commit())
    throw OutputError("cannot write the PDF file " + shown + ": " + file.errorString().toStdString());
}

namespace {

void setUpPrinter(QPrinter& printer, const Document& doc, const QString& printerName) {
  if (!printerName.isEmpty()) printer.setPrinterName(printerName);
  // Full-page mode places coordinates at the paper's corner rather than at the printable area's.
  printer.setFullPage(true);
  printer.setDocName(doc.title.isEmpty() ? QStringLiteral("Tezmora") : doc.title);
  printer.setCreator(QStringLiteral("Tezmora"));
  if (!doc.pages.empty()) printer.setPageLayout(pageLayoutOf(doc.pages.front()));
}

void paintOn(QPrinter& printer, const Document& doc) {
  // The layout is set again on the printer being painted, which for the preview is the one the
  // dialog passes in.
  if (!doc.pages.empty()) printer.setPageLayout(pageLayoutOf(doc.pages.front()));
  QPainter painter;
  if (!painter.begin(&printer))
    throw OutputError("cannot print on the printer \"" + printer.printerName().toStdString() + "\"");
  paintDocument(doc, printer, painter);
  painter.end();
}

}  // namespace

void printDocument(const Document& doc, const QString& printerName, const QString& outputFile) {
  QPrinter printer(QPrinter::HighResolution);
  // With an output file, QPrinter writes a PDF there. The printer name is ignored, and no
  // installed printer is needed.
  if (!outputFile.isEmpty()) {
    setUpPrinter(printer, doc, QString());
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(outputFile);
  } else {
    if (QPrinterInfo::availablePrinterNames().isEmpty())
      throw OutputError("there is no printer installed to print on");
    setUpPrinter(printer, doc, printerName);
    if (!printer.isValid())
      throw OutputError("the printer \"" + printerName.toStdString() + "\" cannot be used");
  }
  paintOn(printer, doc);
}

void showPreview(const Document& doc, const QString& printerName) {
  // The preview is a widget, so it requires a QApplication; a console-only QCoreApplication is
  // refused.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    throw report::EngineError("the preview window needs the desktop application to be running");
  QPrinter printer(QPrinter::HighResolution);
  setUpPrinter(printer, doc, printerName);
  QPrintPreviewDialog dialog(&printer);
  dialog.setWindowTitle(doc.title.isEmpty() ? QStringLiteral("Vista previa")
                                            : QStringLiteral("Vista previa - ") + doc.title);
  // doc is captured by reference. That holds because exec blocks until the dialog closes, and the
  // dialog may ask for a repaint several times before then.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                   [&doc](QPrinter* p) {
                     // Exceptions must not cross Qt's event loop.
                     try {
                       paintOn(*p, doc);
                     } catch (const std::exception& e) {
                       // A failed paint is only logged, and the preview shows whatever was drawn.
                       qWarning("%s", e.what());
                     }
                   });
  dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
  dialog.exec();
}

}  // namespace tz::engine
