#include "support.h"

#include "util/utf.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace tz::engine::test {

namespace {
// Fonts and the print support need a QApplication; one for the whole test program.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "engine_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};
[[maybe_unused]] auto* const env = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

std::string run(const std::string& cmd) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) return out;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe.get())) > 0) out.append(buf.data(), n);
  return out;
}

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
}  // namespace

void TableSource::row(int index, report::RowWriter& out) {
  asked.push_back(index);
  const auto& r = rows_.at(index);
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].type == report::ColumnType::Memo)
      out.writeMemo(toUtf16(r.at(i)));
    else
      out.writeString(r.at(i));
  }
}

TableSource conceptSource(int rows, const std::string& prefix) {
  using report::Column;
  using report::ColumnType;
  std::vector<Column> cols = {
      {"ClaveProdServ", ColumnType::String, 16, "", ""},
      {"NoIdentificacion", ColumnType::String, 21, "", ""},
      {"Cantidad", ColumnType::String, 16, "", ""},
      {"ClaveUnidad", ColumnType::String, 16, "", ""},
      {"Unidad", ColumnType::String, 16, "unidad", ""},
      {"Descripcion", ColumnType::Memo, 1, "", ""},
      {"ValorUnitario", ColumnType::String, 16, "", ""},
      {"Importe", ColumnType::String, 16, "", ""},
      {"Descuento", ColumnType::String, 16, "", ""},
      {"ObjetoImp", ColumnType::String, 16, "", ""},
  };
  std::vector<std::vector<std::string>> data;
  for (int i = 0; i < rows; ++i) {
    const std::string n = std::to_string(i + 1);
    data.push_back({"43211503", "SKU-" + n, "1", "H87", "Pieza", prefix + " " + n,
                    "100.00", "100.00", "", "02"});
  }
  return TableSource(std::move(cols), std::move(data));
}

std::string dataPath(const std::string& name) {
  return std::string(TEZMORA_TEST_DATA) + "/engine/" + name;
}

std::string writeFile(const QTemporaryDir& dir, const std::string& name, const std::string& text) {
  const std::string path = dir.path().toStdString() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string pdfText(const std::string& pdf) { return run("pdftotext -enc UTF-8 " + quoted(pdf) + " - 2>&1"); }

std::string pdfInfo(const std::string& pdf) { return run("pdfinfo -enc UTF-8 " + quoted(pdf) + " 2>&1"); }

std::string pdfFonts(const std::string& pdf) { return run("pdffonts " + quoted(pdf) + " 2>&1"); }

std::string runCommand(const std::string& cmd) { return run(cmd); }

int pdfPages(const std::string& pdf) {
  const std::string info = pdfInfo(pdf);
  const auto pos = info.find("Pages:");
  if (pos == std::string::npos) return -1;
  return std::stoi(info.substr(pos + 6));
}

int count(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (auto p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + needle.size())) ++n;
  return n;
}

}  // namespace tz::engine::test
