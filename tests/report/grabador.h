#pragma once
// A report engine that records what a report module asks of it: parameters (every set,
// in order, and the last value of each), images, the page list, connection names, the
// printer asked for, and, when the report runs, every row of every registered row source.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "report/engine.h"

namespace tz::test {

struct TablaGrabada {
  std::vector<report::Column> columnas;
  std::vector<std::vector<std::string>> filas;  // memo values in UTF-8
  // Column value of row `fila` by column name; fails the test when absent.
  std::string valor(std::size_t fila, const std::string& columna) const;
};

class MotorGrabador final : public report::Engine {
 public:
  // The template's components: full page names, "DataView1", and "Page.Component" for
  // components on a page.  The default has every name the 4.0 module looks up.
  std::map<std::string, report::ComponentKind> componentes;
  MotorGrabador();

  void registerRowSource(const std::string& name, report::RowSource* source) override;
  void setDestination(report::Destination destination, const std::string& outputFile) override;
  void open(const std::string& templatePath) override;
  void clearParams() override;
  report::ComponentKind findComponent(const std::string& name, const std::string& root = {}) override;
  void setBitmapFile(const std::string& page, const std::string& name, const std::string& path) override;
  void setBitmapImage(const std::string& page, const std::string& name, const report::Image& image) override;
  void setPageList(const std::vector<std::string>& pages) override;
  void setConnectionName(const std::string& dataView, const std::string& connection) override;
  bool selectPrinter(const std::string& name) override;
  void setParam(const std::string& name, const std::string& value) override;
  void execute() override;
  void close() override;

  // Every call, in order ("open", "setParam Fecha", "execute", ...).
  std::vector<std::string> llamadas;
  std::map<std::string, report::RowSource*> fuentes;
  std::map<std::string, std::string> parametros;                     // last value
  std::vector<std::pair<std::string, std::string>> asignaciones;     // every setParam
  std::map<std::string, report::Image> imagenes;                     // "Page.Name"
  std::map<std::string, std::string> archivosDeImagen;               // "Page.Name" -> path
  std::optional<std::vector<std::string>> paginas;
  std::map<std::string, std::string> conexiones;
  std::optional<report::Destination> destino;
  std::string archivoDeSalida, plantilla, impresora;
  int ejecuciones = 0;
  bool abierto = false;
  // Rows read during execute(), by registered source name.
  std::map<std::string, TablaGrabada> tablas;

  bool tiene(const std::string& param) const { return parametros.count(param) != 0; }
  std::string param(const std::string& name) const;
  // Position of the first call equal to `llamada` in `llamadas`; -1 when absent.
  int posicion(const std::string& llamada) const;
};

}  // namespace tz::test
