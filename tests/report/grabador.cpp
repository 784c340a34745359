/*
 * Implements the recording engine declared in grabador.h. Each engine call appends its name to
 * llamadas, and per-name calls append their key as well, then stores its argument, so a test can
 * check both the resulting state and the call order through posicion. Only execute touches row
 * sources: it rebuilds tablas by opening every registered source, taking its columns and pulling
 * each row through a fresh RowWriter. TablaGrabada::valor reads those tables back by column name
 * and turns an unknown column or row into a test failure and an empty string instead of an
 * exception.
 */
#include "grabador.h"

#include <gtest/gtest.h>

namespace tz::test {

using report::ComponentKind;

// The column is searched first, so an unknown column reports "no column" even when the row is also
// out of range; a known column with a missing row reports "no row". at() still throws if a
// recorded row is shorter than the column list, a mismatch that execute already reports.
std::string TablaGrabada::valor(std::size_t fila, const std::string& columna) const {
  for (std::size_t i = 0; i < columnas.size(); ++i) {
    if (columnas[i].name == columna) {
      if (fila >= filas.size()) {
        ADD_FAILURE() << "no row " << fila;
        return {};
      }
      return filas[fila].at(i);
    }
  }
  ADD_FAILURE() << "no column " << columna;
  return {};
}

// Pages are keyed by their full names and bitmaps as "Page.Name", the same joined form
// findComponent builds from root and name, so tests can remove an entry to make a lookup come back
// Absent.
MotorGrabador::MotorGrabador() {
  componentes = {{"Report2.MainPage", ComponentKind::Page},
                 {"Report2.Addenda", ComponentKind::Page},
                 {"Report2.Acuse", ComponentKind::Page},
                 {"Report2.CartaPorte", ComponentKind::Page},
                 {"DataView1", ComponentKind::DataView},
                 {"Report2.MainPage.Bitmap1", ComponentKind::Bitmap},
                 {"Report2.MainPage.QRCode", ComponentKind::Bitmap},
                 {"Report2.MainPage.QRCodeHospital", ComponentKind::Bitmap},
                 {"Report2.CartaPorte.QRCodeCP", ComponentKind::Bitmap}};
}

// A null source unregisters the name, so execute never dereferences null; registering a name again
// replaces the earlier source, and the map's ordering makes execute visit sources in name order.
void MotorGrabador::registerRowSource(const std::string& name, report::RowSource* source) {
  if (source) fuentes[name] = source;
  else fuentes.erase(name);
}

void MotorGrabador::setDestination(report::Destination destination, const std::string& outputFile) {
  llamadas.push_back("setDestination");
  destino = destination;
  archivoDeSalida = outputFile;
}

void MotorGrabador::open(const std::string& templatePath) {
  llamadas.push_back("open");
  plantilla = templatePath;
  abierto = true;
}

void MotorGrabador::clearParams() {
  llamadas.push_back("clearParams");
  parametros.clear();
}

// The joined key is both recorded and looked up: name "QRCode" with root "Report2.MainPage"
// records "findComponent Report2.MainPage.QRCode" and yields Bitmap, while any key not in
// componentes yields Absent.
ComponentKind MotorGrabador::findComponent(const std::string& name, const std::string& root) {
  llamadas.push_back("findComponent " + (root.empty() ? name : root + "." + name));
  auto it = componentes.find(root.empty() ? name : root + "." + name);
  return it == componentes.end() ? ComponentKind::Absent : it->second;
}

void MotorGrabador::setBitmapFile(const std::string& page, const std::string& name, const std::string& path) {
  llamadas.push_back("setBitmapFile " + page + "." + name);
  archivosDeImagen[page + "." + name] = path;
}

void MotorGrabador::setBitmapImage(const std::string& page, const std::string& name, const report::Image& image) {
  llamadas.push_back("setBitmapImage " + page + "." + name);
  imagenes[page + "." + name] = image;
}

void MotorGrabador::setPageList(const std::vector<std::string>& pages) {
  llamadas.push_back("setPageList");
  paginas = pages;
}

void MotorGrabador::setConnectionName(const std::string& dataView, const std::string& connection) {
  llamadas.push_back("setConnectionName " + dataView);
  conexiones[dataView] = connection;
}

// The requested name is recorded but the result is always false, so the module under test always
// sees printer selection fail.
bool MotorGrabador::selectPrinter(const std::string& name) {
  llamadas.push_back("selectPrinter");
  impresora = name;
  return false;
}

// Two records are kept: parametros holds only the last value of each name, while asignaciones
// keeps every assignment in order; setting Fecha twice leaves one map entry and two pairs.
void MotorGrabador::setParam(const std::string& name, const std::string& value) {
  llamadas.push_back("setParam " + name);
  parametros[name] = value;
  asignaciones.emplace_back(name, value);
}

// tablas is cleared on each run, so a second execute reflects only the sources registered at that
// moment. The row count comes from open() and the columns are read after it. A row whose value
// count differs from the column count is flagged but still recorded.
void MotorGrabador::execute() {
  llamadas.push_back("execute");
  ++ejecuciones;
  tablas.clear();
  for (const auto& [nombre, fuente] : fuentes) {
    TablaGrabada t;
    const int n = fuente->open();
    t.columnas = fuente->columns();
    for (int i = 0; i < n; ++i) {
      report::RowWriter w;
      fuente->row(i, w);
      EXPECT_EQ(w.values().size(), t.columnas.size()) << nombre << " row " << i;
      t.filas.push_back(w.values());
    }
    tablas[nombre] = std::move(t);
  }
}

void MotorGrabador::close() {
  llamadas.push_back("close");
  abierto = false;
}

// An unset name returns the same empty string as a parameter set to ""; tiene tells the two apart.
std::string MotorGrabador::param(const std::string& name) const {
  auto it = parametros.find(name);
  return it == parametros.end() ? std::string() : it->second;
}

// Matching is on the whole recorded text, so a call that carries a key has to be searched with it,
// for example "setParam Fecha" and not "setParam".
int MotorGrabador::posicion(const std::string& llamada) const {
  for (std::size_t i = 0; i < llamadas.size(); ++i)
    if (llamadas[i] == llamada) return static_cast<int>(i);
  return -1;
}

}  // namespace tz::test
