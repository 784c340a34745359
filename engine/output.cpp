#include "engine/output.h"

#include "engine/painter_backend.h"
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

namespace tz::engine {

using report::OutputError;

namespace {

QByteArray pdfText(const QString& s) {
  // UTF-16BE with a byte-order mark, as a hex string: safe for any character.
  QByteArray out = "<FEFF";
  for (QChar c : s) out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
  out += '>';
  return out;
}

// QPdfWriter has no author field, so the document information is replaced by an
// incremental update appended to the file: a new information dictionary and a small
// cross-reference section pointing back at Qt's.  Readers take the newest one.
void addDocumentInfo(QByteArray& pdf, const QString& title, const QString& author) {
  const qsizetype tail = std::max<qsizetype>(0, pdf.size() - 2048);
  const QString end = QString::fromLatin1(pdf.mid(tail));
  static const QRegularExpression trailerRe(
      QStringLiteral("trailer\\s*<<(.*?)>>\\s*startxref\\s*(\\d+)\\s*%%EOF\\s*$"),
      QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch m = trailerRe.match(end);
  if (!m.hasMatch()) return;  // not the layout we know: keep Qt's information as it is
  const QString dict = m.captured(1);
  const QRegularExpressionMatch size = QRegularExpression("/Size\\s+(\\d+)").match(dict);
  const QRegularExpressionMatch root = QRegularExpression("/Root\\s+(\\d+)\\s+0\\s+R").match(dict);
  if (!size.hasMatch() || !root.hasMatch()) return;
  const QRegularExpressionMatch info = QRegularExpression("/Info\\s+(\\d+)\\s+0\\s+R").match(dict);
  int sizeN = size.captured(1).toInt();
  const int infoObj = info.hasMatch() ? info.captured(1).toInt() : sizeN++;
  if (!pdf.endsWith('\n')) pdf += '\n';
  const qsizetype objOffset = pdf.size();
  QByteArray obj = QByteArray::number(infoObj) + " 0 obj\n<<\n";
  obj += "/Title " + pdfText(title) + "\n";
  if (!author.isEmpty()) obj += "/Author " + pdfText(author) + "\n";
  obj += "/Creator " + pdfText(QStringLiteral("Tezmora")) + "\n";
  obj += "/Producer " + pdfText(QStringLiteral("Tezmora report engine (Qt ") + qVersion() + ")") + "\n";
  const QDateTime now = QDateTime::currentDateTimeUtc();
  obj += "/CreationDate (D:" + now.toString("yyyyMMddHHmmss").toLatin1() + "Z)\n";
  obj += ">>\nendobj\n";
  pdf += obj;
  const qsizetype xrefOffset = pdf.size();
  QByteArray x = "xref\n0 1\n0000000000 65535 f \n" + QByteArray::number(infoObj) + " 1\n";
  x += QByteArray::number(objOffset).rightJustified(10, '0') + " 00000 n \n";
  x += "trailer\n<<\n/Size " + QByteArray::number(sizeN) + "\n/Root " + root.captured(1).toLatin1() +
       " 0 R\n/Info " + QByteArray::number(infoObj) + " 0 R\n/Prev " + m.captured(2).toLatin1() +
       "\n>>\nstartxref\n" + QByteArray::number(xrefOffset) + "\n%%EOF\n";
  pdf += x;
}

}  // namespace

QByteArray renderPdf(const Document& doc) {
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
  addDocumentInfo(pdf, doc.title, doc.author);
  return pdf;
}

void writePdf(const Document& doc, const QString& path) {
  if (path.isEmpty()) throw OutputError("no PDF file name was given");
  const std::string shown = QDir::toNativeSeparators(path).toStdString();
  // Lay the bytes out in memory first: a failure there leaves nothing on disk at all.
  const QByteArray pdf = renderPdf(doc);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    const QFileInfo dir(QFileInfo(path).absolutePath());
    std::string why = file.errorString().toStdString();
    if (!dir.exists()) why = "the folder " + QDir::toNativeSeparators(dir.filePath()).toStdString() + " does not exist";
    else if (!dir.isDir()) why = QDir::toNativeSeparators(dir.filePath()).toStdString() + " is not a folder";
    throw OutputError("cannot write the PDF file " + shown + ": " + why);
  }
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
  printer.setFullPage(true);
  printer.setDocName(doc.title.isEmpty() ? QStringLiteral("Tezmora") : doc.title);
  printer.setCreator(QStringLiteral("Tezmora"));
  if (!doc.pages.empty()) printer.setPageLayout(pageLayoutOf(doc.pages.front()));
}

void paintOn(QPrinter& printer, const Document& doc) {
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
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    throw report::EngineError("the preview window needs the desktop application to be running");
  QPrinter printer(QPrinter::HighResolution);
  setUpPrinter(printer, doc, printerName);
  QPrintPreviewDialog dialog(&printer);
  dialog.setWindowTitle(doc.title.isEmpty() ? QStringLiteral("Vista previa")
                                            : QStringLiteral("Vista previa - ") + doc.title);
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                   [&doc](QPrinter* p) {
                     // Exceptions must not cross Qt's event loop.
                     try {
                       paintOn(*p, doc);
                     } catch (const std::exception& e) {
                       qWarning("%s", e.what());
                     }
                   });
  dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
  dialog.exec();
}

}  // namespace tz::engine
