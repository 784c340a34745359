// The cell grid of the transport complement's RTF texts.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "report/cartaporte.h"

namespace tz {
namespace {

using Campos = std::vector<std::pair<std::string, std::string>>;

struct Caso {
  const char* nombre;
  Campos campos;
  std::string esperado;  // what follows the base text
  int columna;           // where the next cell would go
};

std::string Rejilla(const Campos& campos, int* columna = nullptr) {
  TRejillaRTF r;
  for (const auto& [etiqueta, valor] : campos) r.AgregaCampoRTF(etiqueta, valor);
  if (columna) *columna = r.Columna();
  return r.Texto();
}

const std::string kLarga = "Nombre Remite o Destino: TRANSPORTES DEL NORTE SA";  // 49

class RejillaRTF : public ::testing::TestWithParam<Caso> {};

TEST_P(RejillaRTF, TextoYColumna) {
  const Caso& caso = GetParam();
  int columna = 0;
  const std::string texto = Rejilla(caso.campos, &columna);
  ASSERT_EQ(texto.substr(0, TRejillaRTF::kBase.size()), TRejillaRTF::kBase);
  EXPECT_EQ(texto.substr(TRejillaRTF::kBase.size()), caso.esperado);
  EXPECT_EQ(columna, caso.columna);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, RejillaRTF,
    ::testing::Values(
        Caso{"Vacia", {}, "", 1},
        // Two header cells padded to 33; a third short one is not padded and ends the line.
        Caso{"DosCeldas",
             {{"Transporte Internacional", "No"}, {"Total Distancia Recorrida", "12"}},
             "Transporte Internacional: No     Total Distancia Recorrida: 12    ", 3},
        Caso{"TerceraCeldaCierraLinea",
             {{"Transporte Internacional", "No"},
              {"Total Distancia Recorrida", "12"},
              {"Cantidad", "3"},
              {"Unidad", "KG"}},
             "Transporte Internacional: No     Total Distancia Recorrida: 12    Cantidad: 3\\par "
             "Unidad: KG                       ",
             2},
        // An empty value is no cell and does not move the column.
        Caso{"ValorVacio",
             {{"Placa", "ABC123"}, {"Numero Interior", ""}, {"Estado", "JAL"}},
             "Placa: ABC123                    Estado: JAL                      ", 3},
        // A blank is a value.
        Caso{"ValorEnBlanco", {{"Estado", " "}}, "Estado:                          ", 2},
        // A cell keeps at least one blank before the next: 32 characters fit a column,
        // 33 and more take a line of their own.
        Caso{"Con32",
             {{"Clave", "1234567890123456789012345"}, {"Placa", "X"}},
             "Clave: 1234567890123456789012345 Placa: X                         ", 3},
        Caso{"Exactamente33",
             {{"Clave", "12345678901234567890123456"}, {"Placa", "X"}},
             "Clave: 12345678901234567890123456\\par Placa: X                         ", 2},
        Caso{"Exactamente33NoSeJuntaConLaSiguiente",
             {{"Numero de Registro Fiscal", "123456"}, {"Residencia Fiscal", "ZZZ"}},
             "Numero de Registro Fiscal: 123456\\par Residencia Fiscal: ZZZ           ", 2},
        Caso{"Exactamente33EnColumna2",
             {{"Placa", "X"}, {"Numero de Registro Fiscal", "123456"}, {"Estado", "JAL"}},
             "Placa: X                         \\par Numero de Registro Fiscal: 123456\\par "
             "Estado: JAL                      ",
             2},
        Caso{"Con34EnColumna1",
             {{"Clave", "123456789012345678901234567"}, {"Placa", "X"}},
             "Clave: 123456789012345678901234567\\par Placa: X                         ", 2},
        // A long cell in column 2 or 3 closes the line first.
        Caso{"LargaEnColumna2",
             {{"Placa", "ABC123"}, {"Nombre Remite o Destino", "TRANSPORTES DEL NORTE SA"},
              {"Estado", "JAL"}},
             "Placa: ABC123                    \\par " + kLarga +
                 "\\par Estado: JAL                      ",
             2},
        Caso{"LargaEnColumna3",
             {{"Placa", "A"}, {"Estado", "B"},
              {"Nombre Remite o Destino", "TRANSPORTES DEL NORTE SA"}},
             "Placa: A                         Estado: B                        \\par " + kLarga +
                 "\\par ",
             1},
        // A title in column 1 gets one \par before it, in columns 2 and 3 two.
        Caso{"TituloEnColumna1",
             {{"TITULO", "UBICACION"}, {"Estado", "JAL"}},
             "\\par\\cf2\\fs25\\b UBICACION\\b0\\cf1\\fs18\\par Estado: JAL                      ",
             2},
        Caso{"TituloEnColumna2",
             {{"Estado", "JAL"}, {"TITULO", "DOMICILIO"}},
             "Estado: JAL                      \\par\\par\\cf2\\fs25\\b DOMICILIO"
             "\\b0\\cf1\\fs18\\par ",
             1},
        Caso{"TituloEnColumna3",
             {{"Estado", "JAL"}, {"Pais", "MEX"}, {"TITULO", "DOMICILIO"}},
             "Estado: JAL                      Pais: MEX                        "
             "\\par\\par\\cf2\\fs25\\b DOMICILIO\\b0\\cf1\\fs18\\par ",
             1},
        // After a full line the column is 1 again, so the short marker applies.
        Caso{"TituloTrasLineaCompleta",
             {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"TITULO", "T"}},
             "A: 1                             B: 2                             C: 3\\par "
             "\\par\\cf2\\fs25\\b T\\b0\\cf1\\fs18\\par ",
             1},
        // A title is written even with an empty text.
        Caso{"TituloVacio", {{"TITULO", ""}}, "\\par\\cf2\\fs25\\b \\b0\\cf1\\fs18\\par ", 1},
        // Widths count UTF-16 code units: "Año" is three, a character outside the basic
        // plane two.
        Caso{"AnioCuentaTres",
             {{"Año Modelo", "2020"}, {"Placa", "X"}},
             "Año Modelo: 2020                 Placa: X                         ", 3},
        Caso{"FueraDelPlanoBasicoCuentaDos",
             {{"Clave", "1234567890123456789012345\xF0\x9F\x98\x80"}},  // 34 units
             "Clave: 1234567890123456789012345\xF0\x9F\x98\x80\\par ", 1},
        Caso{"FueraDelPlanoBasicoLlenaLaColumna",
             {{"Clave", "123456789012345678901234\xF0\x9F\x98\x80"}},  // 33 units
             "Clave: 123456789012345678901234\xF0\x9F\x98\x80\\par ", 1},
        Caso{"FueraDelPlanoBasicoCabe",
             {{"Clave", "12345678901234567890123\xF0\x9F\x98\x80"}},  // 32 units
             "Clave: 12345678901234567890123\xF0\x9F\x98\x80 ", 2},
        // RTF's own characters in the data are escaped; the cell keeps its printed width.
        Caso{"CaracteresRTFEscapados",
             {{"Nombre", "A{B}\\par C"}, {"Placa", "X"}},
             "Nombre: A\\{B\\}\\\\par C               Placa: X                         ", 3}),
    [](const ::testing::TestParamInfo<Caso>& info) { return std::string(info.param.nombre); });

TEST(RejillaRTFBase, ExactOpening) {
  EXPECT_EQ(TRejillaRTF().Texto(),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2058{\\fonttbl{\\f0\\fnil\\fcharset0 "
            "Monospac821 BT;}}\\viewkind4\\uc1\\pard\\f0\\fs18 ");
}

TEST(RejillaRTFBase, ReiniciaVuelveALaBase) {
  TRejillaRTF r;
  r.AgregaCampoRTF("Placa", "X");
  r.AgregaCampoRTF("Estado", "JAL");
  ASSERT_EQ(r.Columna(), 3);
  r.Reinicia();
  EXPECT_EQ(r.Texto(), TRejillaRTF::kBase);
  EXPECT_EQ(r.Columna(), 1);
}

// Each item of a list on a line of its own: NuevaLinea ends a line that holds cells, and
// only such a line.
TEST(RejillaRTFBase, NuevaLineaSoloTrasCeldas) {
  TRejillaRTF r;
  r.NuevaLinea();
  EXPECT_EQ(r.Texto(), TRejillaRTF::kBase);
  r.AgregaCampoRTF("Placa", "X");
  r.NuevaLinea();
  r.NuevaLinea();
  r.AgregaCampoRTF("Placa", "Y");
  EXPECT_EQ(r.Texto().substr(TRejillaRTF::kBase.size()),
            "Placa: X                         \\par Placa: Y                         ");
  EXPECT_EQ(r.Columna(), 2);
  r.AgregaCampoRTF("TITULO", "T");
  r.NuevaLinea();
  EXPECT_EQ(r.Columna(), 1);
  EXPECT_EQ(r.Texto().substr(r.Texto().size() - 5), "\\par ");
}

TEST(EscapaRTF, OnlyBackslashAndBraces) {
  EXPECT_EQ(EscapaRTF("a\\b{c}d;~'"), "a\\\\b\\{c\\}d;~'");
  EXPECT_EQ(EscapaRTF(""), "");
  EXPECT_EQ(EscapaRTF("Año"), "Año");
}

}  // namespace
}  // namespace tz
