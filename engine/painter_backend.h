#pragma once
// Draws a display list with QPainter on any paged device: QPrinter for printing and the
// preview, QPdfWriter for PDFs the direct writer (pdf_writer.h) cannot make.
#include "engine/document.h"

#include <QImage>
#include <QPageLayout>

class QPagedPaintDevice;
class QPainter;

namespace tz::engine {

// The layout of one output page: the paper of its template page, no margins (the display
// list is positioned from the paper's corner).
QPageLayout pageLayoutOf(const OutPage& page);

// A picture printed without smoothing (the QR codes), enlarged k times with sharp edges;
// a black-and-white one becomes one bit deep, which keeps it exact and small.
QImage enlargeSharp(const QImage& picture, int k);

// The k to enlarge an unsmoothed picture by (at least 1), so that `shown` of its pixels
// printed `width` points wide reach the resolution that keeps every viewer and printer
// from blurring them.
int sharpEnlargement(double width, double shown);

// Paints every page; the painter must be active on `device`, whose first page already has
// pageLayoutOf(doc.pages[0]).
void paintDocument(const Document& doc, QPagedPaintDevice& device, QPainter& painter);

// Paints one page (the preview of a single page, thumbnails).
void paintPage(const Document& doc, std::size_t index, QPainter& painter, double scale);

}  // namespace tz::engine
