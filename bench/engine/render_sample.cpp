// Renders a template with the sample invoice values, for looking at the output:
//   render_sample TEMPLATE OUT.pdf [ROWS] [EXTRA_PAGE]
#include "sample.h"

#include "engine/qt_engine.h"

#include <QApplication>

#include <cstdio>
#include <string>

// Exits with 2 on too few arguments, 1 when the engine throws, and 0 after writing the PDF.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TEMPLATE OUT.pdf [ROWS] [EXTRA_PAGE]\n", argv[0]);
    return 2;
  }
  // The QApplication must exist before writeLogo, which paints with QPainter and fonts.
  QApplication app(argc, argv);
  using namespace tz;
  // The logo file sits next to the output PDF with ".logo.png" appended and is left on disk
  // afterwards.
  const std::string logo = std::string(argv[2]) + ".logo.png";
  engine::sample::writeLogo(logo);
  // ROWS defaults to six concept rows.
  engine::sample::Concepts concepts(argc > 3 ? std::stoi(argv[3]) : 6);
  engine::QtEngine e;
  e.registerRowSource("cfdRvDatasetConn40", &concepts);
  try {
    e.setDestination(report::Destination::File, argv[2]);
    e.open(argv[1]);
    e.clearParams();
    const std::string main = "Report2.MainPage";
    // Pictures are set only when the template has the main page and the named bitmap on it.
    if (report::requireComponent(e, report::ComponentKind::Page, main)) {
      if (report::requireComponent(e, report::ComponentKind::Bitmap, "Bitmap1", main))
        e.setBitmapFile(main, "Bitmap1", logo);
      if (report::requireComponent(e, report::ComponentKind::Bitmap, "QRCode", main))
        e.setBitmapImage(main, "QRCode", engine::sample::qrLikeImage());
    }
    if (argc > 4) {
      // EXTRA_PAGE names a page under "Report2". When the template has it, both pages are printed,
      // main first.
      const std::string extra = std::string("Report2.") + argv[4];
      if (report::requireComponent(e, report::ComponentKind::Page, extra)) {
        e.setPageList({main, extra});
        if (report::requireComponent(e, report::ComponentKind::Bitmap, "QRCodeCP", extra))
          e.setBitmapImage(extra, "QRCodeCP", engine::sample::qrLikeImage());
      }
    }
    if (report::requireComponent(e, report::ComponentKind::DataView, "DataView1"))
      e.setConnectionName("DataView1", "cfdRvDataSetConn40");
    engine::sample::setInvoiceParams(e);
    engine::sample::setCartaPorteParams(e);
    // The addenda text is indented with spaces to show its nesting.
    e.setParam("Addenda", "Addenda\n  Pedido\n    numero = 778\n    fecha = 2023-04-28");
    e.execute();
    e.close();
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "%s\n", ex.what());
    return 1;
  }
  return 0;
}
