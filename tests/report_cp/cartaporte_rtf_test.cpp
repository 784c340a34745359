// The texts read back by the engine's RTF reader: what the page shows.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "cfd/cfd40.h"
#include "engine/rtf.h"
#include "report/cartaporte.h"
#include "util/catalogo.h"

namespace tz {
namespace {

QStringList lineas(const std::string& rtf) {
  return engine::parseRtf(QString::fromStdString(rtf), engine::defaultRtfPalette())
      .text.split('\n');
}

// In the monospaced font, a column starts every 33 characters (UTF-16 units, as QString
// counts them), whatever the bytes of the accented letters before it.
TEST(CartaPorteRtf, CellsLineUpInColumns) {
  TCFD40 doc;
  ASSERT_TRUE(doc.LoadFromFile(TEZMORA_TEST_DATA "/cartaporte/cfdi40_cp30.xml"));
  ASSERT_TRUE(doc.TieneCartaPorte());
  const Catalogo cat(TEZMORA_TEST_DATA "/cartaporte/Catalogo.ini");
  const TTextosCartaPorte t =
      TextosCartaPorte(doc.CartaPorte.Datos(), cat, GeneracionCartaPorte::V40);

  const QStringList u = lineas(t.Ubicaciones);
  // Blank line, title, cells: the title stands alone on its line.
  ASSERT_GE(u.size(), 3);
  EXPECT_EQ(u[0], "");
  EXPECT_EQ(u[1], "UBICACION");
  EXPECT_EQ(u[2].indexOf("Tipo de Ubicacion: Origen"), 0);
  EXPECT_EQ(u[2].indexOf("ID Ubicacion: OR000001"), 33);
  const int calle = static_cast<int>(u.indexOf(QRegularExpression("^Calle: Av\\. Juárez .*")));
  ASSERT_GE(calle, 0) << u.join("|").toStdString();
  EXPECT_EQ(u[calle].indexOf("Municipio: Guadalajara"), 33);
  EXPECT_EQ(u[calle].indexOf("Estado: JAL"), 66);
  EXPECT_EQ(u[calle + 1].indexOf("Codigo Postal: 44100"), 33);

  const QStringList f = lineas(t.FiguraTransporte);
  const int nombre = static_cast<int>(f.indexOf(QRegularExpression("^Nombre: Juan Pérez Núñez *")));
  ASSERT_GE(nombre, 0) << f.join("|").toStdString();
  EXPECT_EQ(f[nombre].size(), 33);  // padded; the title after it starts on a new line
  EXPECT_EQ(f[nombre + 1], "");
  EXPECT_EQ(f[nombre + 2], "PARTE TRANSPORTE");
}

// Document data that looks like RTF prints as written and does not disturb the grid.
TEST(CartaPorteRtf, DataPrintsAsWritten) {
  TRejillaRTF r;
  r.AgregaCampoRTF("Nombre", "A}{\\par\\b B");
  r.AgregaCampoRTF("Placa", "X");
  const QStringList l = lineas(r.Texto());
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(l[0].indexOf("Nombre: A}{\\par\\b B"), 0);
  EXPECT_EQ(l[0].indexOf("Placa: X"), 33);
  const engine::RichText rich =
      engine::parseRtf(QString::fromStdString(r.Texto()), engine::defaultRtfPalette());
  for (const engine::RichSpan& s : rich.spans) EXPECT_FALSE(s.bold);
}

}  // namespace
}  // namespace tz
