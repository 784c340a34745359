// What engines share: templates parsed once and again when they (or the pictures they
// load) change, pictures decoded once, font faces read once; engines on several threads
// printing at once through the same resources.
#include "support.h"

#include "engine/output.h"
#include "engine/pdf_fonts.h"
#include "engine/pdf_images.h"
#include "engine/shared_resources.h"

#include <QImage>
#include <QRegularExpression>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace tz::engine::test {
namespace {

using ::testing::HasSubstr;
using report::Destination;

std::string withPicture(const std::string& text) {
  return R"(<report name="Report2"><page name="MainPage"><block>
    <image name="Fondo" x="0" y="0" w="20" h="20" src="fondo.png"/>
    <text x="0" w="100">)" + text + R"(</text></block></page></report>)";
}

void savePicture(const std::string& path, int width, QColor color) {
  QImage img(width, 4, QImage::Format_RGB32);
  img.fill(color);
  ASSERT_TRUE(img.save(QString::fromStdString(path)));
}

// A file written twice within the clock's resolution keeps its time; a size that differs
// is enough to tell the versions apart.
TEST(SharedResources, TemplatesAreParsedOnceAndAgainWhenTheyOrTheirPicturesChange) {
  QTemporaryDir dir;
  savePicture(dir.path().toStdString() + "/fondo.png", 4, Qt::red);
  const std::string tpl = writeFile(dir, "t.xml", withPicture("Uno"));
  SharedResources shared;
  const auto first = shared.templateAt(tpl);
  EXPECT_EQ(shared.templateAt(tpl), first);

  writeFile(dir, "t.xml", withPicture("Dos, otra vez"));
  const auto second = shared.templateAt(tpl);
  ASSERT_NE(second, first);
  EXPECT_EQ(second->pages[0].body[0].block.elements[1].text, QStringLiteral("Dos, otra vez"));
  EXPECT_EQ(first->pages[0].body[0].block.elements[1].text, QStringLiteral("Uno"));  // still whole

  savePicture(dir.path().toStdString() + "/fondo.png", 8, Qt::blue);
  const auto third = shared.templateAt(tpl);
  ASSERT_NE(third, second);
  EXPECT_EQ(third->pages[0].body[0].block.elements[0].picture.width(), 8);

  std::filesystem::remove(tpl);
  EXPECT_THROW(shared.templateAt(tpl), report::TemplateError);
}

TEST(SharedResources, PicturesAreDecodedOnceAndAgainWhenTheFileChanges) {
  QTemporaryDir dir;
  const std::string logo = dir.path().toStdString() + "/logo.png";
  savePicture(logo, 4, Qt::red);
  SharedResources shared;
  const QImage a = shared.picture(logo, "Bitmap1");
  EXPECT_EQ(shared.picture(logo, "Bitmap1").cacheKey(), a.cacheKey());
  savePicture(logo, 6, Qt::green);
  EXPECT_EQ(shared.picture(logo, "Bitmap1").width(), 6);
  try {
    shared.picture(dir.path().toStdString() + "/nada.png", "Bitmap1");
    FAIL() << "a missing picture must be an error";
  } catch (const report::EngineError& e) {
    EXPECT_THAT(e.what(), HasSubstr("nada.png"));
    EXPECT_THAT(e.what(), HasSubstr("\"Bitmap1\""));
  }
}

// What the same glyphs give is cut once: a second PDF from the same caches holds the same
// bytes as one written with fresh caches.
TEST(SharedResources, ReusedSubsetsWriteTheSameBytesAsFreshOnes) {
  QtEngine engine;
  TableSource concepts = conceptSource(2);
  engine.registerRowSource("cfdRvDataSetConn40", &concepts);
  engine.open(dataPath("invoice.xml"));
  engine.setConnectionName("DataView1", "cfdRvDataSetConn40");
  setInvoiceParams(engine);
  const Document doc = engine.layout();

  // Only the time of creation may differ.
  const auto withoutDate = [](QByteArray pdf) {
    return QString::fromLatin1(pdf).remove(QRegularExpression(QStringLiteral("/CreationDate \\(D:[0-9Z]*\\)")));
  };
  PdfImageCache images;
  PdfFontCache fonts;
  const QByteArray first = renderPdf(doc, &images, &fonts);
  const QByteArray again = renderPdf(doc, &images, &fonts);
  const QByteArray fresh = renderPdf(doc);
  EXPECT_EQ(withoutDate(again), withoutDate(first));
  EXPECT_EQ(withoutDate(fresh), withoutDate(first));
}

// Engines of their own on several threads, sharing one set of resources, print what one
// engine alone prints.
TEST(SharedResources, EnginesOnSeveralThreadsPrintWhatOneEngineAlonePrints) {
  QTemporaryDir dir;
  auto shared = std::make_shared<SharedResources>();
  QImage logo(64, 32, QImage::Format_RGB32);
  logo.fill(QColor(30, 90, 160));
  const std::string logoPath = dir.path().toStdString() + "/logo.png";
  ASSERT_TRUE(logo.save(QString::fromStdString(logoPath)));

  const auto print = [&](QtEngine& engine, const std::string& pdf, int rows) {
    TableSource concepts = conceptSource(rows);
    engine.registerRowSource("cfdRvDataSetConn40", &concepts);
    engine.setDestination(Destination::File, pdf);
    engine.open(dataPath("invoice.xml"));
    engine.setConnectionName("DataView1", "cfdRvDataSetConn40");
    engine.setBitmapFile("Report2.MainPage", "Bitmap1", logoPath);
    setInvoiceParams(engine);
    engine.execute();
    engine.close();
    engine.registerRowSource("cfdRvDataSetConn40", nullptr);
  };
  QtEngine alone;
  std::vector<std::string> expected;
  for (int rows = 1; rows <= 3; ++rows) {
    const std::string pdf = dir.path().toStdString() + "/alone" + std::to_string(rows) + ".pdf";
    print(alone, pdf, rows);
    expected.push_back(pdfText(pdf));
  }

  constexpr int kThreads = 3, kRuns = 6;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      QtEngine engine(shared);
      for (int i = 0; i < kRuns; ++i)
        print(engine, dir.path().toStdString() + "/t" + std::to_string(t) + "_" + std::to_string(i) + ".pdf",
              1 + (t + i) % 3);
    });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kRuns; ++i) {
      const std::string pdf = dir.path().toStdString() + "/t" + std::to_string(t) + "_" + std::to_string(i) + ".pdf";
      EXPECT_TRUE(wellFormed(pdf));
      EXPECT_EQ(pdfText(pdf), expected[(t + i) % 3]) << pdf;
    }
}

}  // namespace
}  // namespace tz::engine::test
