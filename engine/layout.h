#pragma once
// Runs a template once: expands parameters, reads the row sources, flows blocks and bands
// down the pages, and returns the display list.  No output happens here.
#include "engine/document.h"
#include "engine/template.h"
#include "report/engine.h"

#include <QHash>
#include <QString>

#include <functional>

namespace tz::engine {

struct LayoutRequest {
  const Template* tpl = nullptr;
  std::vector<const Page*> pages;              // printed in this order
  const QHash<QString, QString>* params = nullptr;
  // The picture the program set for a bitmap, or null to keep the template's own.
  // *fromProgram tells whether it was handed over as a raster (printed without smoothing).
  std::function<const QImage*(const Page&, const Element&, bool* fromProgram)> image;
  // The row source a band prints; throws when its data view cannot be resolved.
  std::function<report::RowSource*(const Band&)> source;
};

Document layoutReport(const LayoutRequest& request);

// Shapes one line of text as the layout does, the glyphs positioned from the start of its
// baseline in 1/kTextScale pt (see TextRun::glyphs).
QList<QGlyphRun> shapeText(const FontSpec& font, const QString& text);

// Expands {Name} references (see docs/templates.md); `value` answers a name.
QString expandText(const QString& text, const std::function<QString(const QString&)>& value);

}  // namespace tz::engine
