#include "engine/output.h"

#include "engine/painter_backend.h"
#include "engine/pdf_images.h"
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

QByteArray pdfText(const QString& s) {
  // UTF-16BE with a byte-order mark, as a hex string: safe for any character.
  QByteArray out = "<FEFF";
  for (QChar c : s) out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
  out += '>';
  return out;
}

struct Trailer {
  int size = 0;
  QByteArray root;
  int info = -1;
  QByteArray startxref;
};

// The trailer Qt writes at the end of the file.
std::optional<Trailer> lastTrailer(const QByteArray& pdf) {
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
  if (!size.hasMatch() || !root.hasMatch()) return std::nullopt;
  const QRegularExpressionMatch info = infoRe.match(dict);
  Trailer t;
  t.size = size.captured(1).toInt();
  t.root = root.captured(1).toLatin1();
  t.info = info.hasMatch() ? info.captured(1).toInt() : -1;
  t.startxref = m.captured(2).toLatin1();
  return t;
}

// Appends an incremental update: the given objects (number -> dictionary and stream)
// replace or add to Qt's, and a cross-reference section points back at Qt's.  Readers
// take the newest version of every object.
void appendUpdate(QByteArray& pdf, const Trailer& t, int size, int infoObj,
                  const std::map<int, QByteArray>& objects) {
  if (!pdf.endsWith('\n')) pdf += '\n';
  QByteArray xref = "xref\n0 1\n0000000000 65535 f \n";
  for (const auto& [number, body] : objects) {
    xref += QByteArray::number(number) + " 1\n" + QByteArray::number(pdf.size()).rightJustified(10, '0') +
            " 00000 n \n";
    pdf += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
  }
  const qsizetype xrefOffset = pdf.size();
  pdf += xref;
  pdf += "trailer\n<<\n/Size " + QByteArray::number(size) + "\n/Root " + t.root + " 0 R\n/Info " +
         QByteArray::number(infoObj) + " 0 R\n/Prev " + t.startxref + "\n>>\nstartxref\n" +
         QByteArray::number(xrefOffset) + "\n%%EOF\n";
}

// QPdfWriter has no author field, so the document information is replaced by our own.
QByteArray documentInfo(const QString& title, const QString& author) {
  QByteArray obj = "<<\n/Title " + pdfText(title) + "\n";
  if (!author.isEmpty()) obj += "/Author " + pdfText(author) + "\n";
  obj += "/Creator " + pdfText(QStringLiteral("Tezmora")) + "\n";
  obj += "/Producer " + pdfText(QStringLiteral("Tezmora report engine (Qt ") + qVersion() + ")") + "\n";
  const QDateTime now = QDateTime::currentDateTimeUtc();
  obj += "/CreationDate (D:" + now.toString("yyyyMMddHHmmss").toLatin1() + "Z)\n>>";
  return obj;
}

QByteArray imageObject(const PdfImage& img, const QByteArray& data, int bits, const QByteArray& colorSpace,
                       int maskObj) {
  QByteArray obj = "<<\n/Type /XObject\n/Subtype /Image\n/Width " + QByteArray::number(img.width) +
                   "\n/Height " + QByteArray::number(img.height) + "\n/BitsPerComponent " +
                   QByteArray::number(bits) + "\n/ColorSpace " + colorSpace + "\n";
  if (maskObj > 0) obj += "/SMask " + QByteArray::number(maskObj) + " 0 R\n";
  obj += "/Length " + QByteArray::number(data.size()) + "\n/Filter /FlateDecode\n>>\nstream\n";
  obj += data;
  obj += "\nendstream";
  return obj;
}

// Pictures reach the PDF through stand-ins: QPdfWriter compresses every picture it is
// given, in every document, and for a logo that is most of the run.  Each picture is
// painted as a small blank stand-in of a size no real picture has (1 pixel wide, a
// numbered height), and the stand-in's object is then replaced with the picture as the
// cache keeps it, already compressed.
class StandIns {
 public:
  explicit StandIns(PdfImageCache& cache) : cache_(cache) {}

  QImage substitute(const QImage& picture, int enlarge) {
    const PdfImage* encoded = &cache_.get(picture, enlarge);
    // The cache may drop an entry while later pictures are added: keep copies.
    for (std::size_t i = 0; i < pictures_.size(); ++i)
      if (pictures_[i].data.constData() == encoded->data.constData()) return standIns_[i];
    pictures_.push_back(*encoded);
    QImage standIn(1, kFirstHeight + static_cast<int>(standIns_.size()), QImage::Format_RGB32);
    standIn.fill(Qt::white);
    standIns_.push_back(standIn);
    return standIn;
  }

  bool empty() const { return pictures_.empty(); }

  // Replaces every stand-in's object; false when one of them cannot be found exactly once.
  bool replace(const QByteArray& pdf, int& size, std::map<int, QByteArray>& objects) const {
    std::vector<int> found(pictures_.size(), -1);
    const QByteArray needle = "/Subtype /Image\n/Width 1\n/Height ";
    for (qsizetype at = pdf.indexOf(needle); at >= 0; at = pdf.indexOf(needle, at + 1)) {
      qsizetype end = at + needle.size();
      while (end < pdf.size() && pdf[end] >= '0' && pdf[end] <= '9') ++end;
      const int k = pdf.mid(at + needle.size(), end - at - needle.size()).toInt() - kFirstHeight;
      if (k < 0 || k >= static_cast<int>(pictures_.size())) continue;
      const qsizetype objAt = pdf.lastIndexOf(" 0 obj", at);
      if (objAt < 0) return false;
      qsizetype numAt = objAt;
      while (numAt > 0 && pdf[numAt - 1] >= '0' && pdf[numAt - 1] <= '9') --numAt;
      if (found[k] >= 0) return false;
      found[k] = pdf.mid(numAt, objAt - numAt).toInt();
    }
    for (std::size_t k = 0; k < pictures_.size(); ++k) {
      if (found[k] <= 0) return false;
      const PdfImage& img = pictures_[k];
      int maskObj = 0;
      if (!img.mask.isEmpty()) {
        maskObj = size++;
        objects[maskObj] = imageObject(img, img.mask, 8, "/DeviceGray", 0);
      }
      objects[found[k]] = imageObject(img, img.data, img.bitsPerComponent, img.colorSpace, maskObj);
    }
    return true;
  }

 private:
  static constexpr int kFirstHeight = 1009;
  PdfImageCache& cache_;
  std::vector<PdfImage> pictures_;
  std::vector<QImage> standIns_;
};

QByteArray paintPdf(const Document& doc, const ImageSubstitute& substitute) {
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
    paintDocument(doc, writer, painter, substitute);
    painter.end();
  }
  return buffer.buffer();
}

}  // namespace

QByteArray renderPdf(const Document& doc, PdfImageCache* images) {
  std::optional<StandIns> standIns;
  ImageSubstitute substitute;
  if (images) {
    standIns.emplace(*images);
    substitute = [&](const QImage& picture, int enlarge) { return standIns->substitute(picture, enlarge); };
  }
  QByteArray pdf = paintPdf(doc, substitute);
  std::optional<Trailer> t = lastTrailer(pdf);
  std::map<int, QByteArray> objects;
  int size = t ? t->size : 0;
  if (standIns && !standIns->empty() && !(t && standIns->replace(pdf, size, objects))) {
    // Not the file layout we know: let Qt write the pictures itself.
    objects.clear();
    pdf = paintPdf(doc, {});
    t = lastTrailer(pdf);
    size = t ? t->size : 0;
  }
  if (!t) return pdf;  // keep Qt's information as it is
  const int infoObj = t->info >= 0 ? t->info : size++;
  objects[infoObj] = documentInfo(doc.title, doc.author);
  appendUpdate(pdf, *t, size, infoObj, objects);
  return pdf;
}

void writePdf(const Document& doc, const QString& path, PdfImageCache* images) {
  if (path.isEmpty()) throw OutputError("no PDF file name was given");
  const std::string shown = QDir::toNativeSeparators(path).toStdString();
  // Lay the bytes out in memory first: a failure there leaves nothing on disk at all.
  const QByteArray pdf = renderPdf(doc, images);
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
