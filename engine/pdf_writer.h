#pragma once
// A PDF written straight from the display list: the pages' drawing operators, the pictures
// as the image cache keeps them, and the fonts cut down to the glyphs the layout shaped.
// It shows the same page QPdfWriter does, in a fraction of the time, because nothing is
// shaped, measured or compressed twice and no font is re-read per document.
#include "engine/document.h"

#include <QByteArray>

#include <optional>

namespace tz::engine {

class PdfFontCache;
class PdfImageCache;

// The whole file; nothing when a font of the document has outlines this writer cannot
// embed (bitmap fonts), and the caller is to fall back to QPdfWriter.
std::optional<QByteArray> writeDirectPdf(const Document& doc, PdfFontCache& fonts, PdfImageCache& images);

// The document information dictionary both writers give a PDF: title, author, creator,
// producer and the time of creation.
QByteArray pdfDocumentInfo(const QString& title, const QString& author);

// A string for a PDF dictionary: UTF-16BE with a byte-order mark, as hexadecimal.
QByteArray pdfTextString(const QString& s);

}  // namespace tz::engine
