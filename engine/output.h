#pragma once
// The three destinations of a laid-out report.
#include "engine/document.h"

#include <QString>

namespace tz::engine {

class PdfFontCache;
class PdfImageCache;

// Writes the PDF to a temporary file next to `path` and renames it into place only when it
// is complete, so an existing file is never left truncated.  Throws report::OutputError.
void writePdf(const Document& doc, const QString& path, PdfImageCache* images = nullptr,
              PdfFontCache* fonts = nullptr);

// The PDF bytes themselves (fonts embedded as subsets, text selectable, title and author
// in the document information).  The caches keep what stays the same from one PDF to the
// next: pictures compressed once, font files read once.
QByteArray renderPdf(const Document& doc, PdfImageCache* images = nullptr, PdfFontCache* fonts = nullptr);

// The same page drawn through QPdfWriter: the fallback for fonts the direct writer cannot
// embed, and the reference it is compared with.
QByteArray renderPdfWithQt(const Document& doc);

// Prints on the named printer (empty: the system's default).  With outputFile set, the
// printer writes a PDF there instead (used where no printer is installed, e.g. tests).
void printDocument(const Document& doc, const QString& printerName, const QString& outputFile);

// Shows the preview window, modal, with zoom, page navigation and printing; returns when
// the user closes it.  Needs a QApplication.
void showPreview(const Document& doc, const QString& printerName);

}  // namespace tz::engine
