// The main window, off screen: its controls, the pick dialogs, and the run button with the
// batch file it leaves behind.
#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/context.h"
#include "app/ejecucion.h"
#include "app/form1.h"
#include "qt_app.h"

namespace fs = std::filesystem;

namespace tz {
namespace {

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty string, so a
// missing batch file shows up as a text mismatch.
std::string Lee(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Converter double. It records each request in call order and runs the optional hook in the middle
// of a conversion, so a test can act while a run is going on. It answers with the configured error
// text, and an empty text is taken by the window as success.
class ConvertidorDoble : public Convertidor {
 public:
  ResultadoConversion Convierte(const PeticionDeConversion& p) override {
    // One entry per call, so the vector's size is the number of conversions; printing two copies
    // gives 2.
    peticiones.push_back(p);
    if (alConvertir) alConvertir();
    return {error};
  }
  std::vector<PeticionDeConversion> peticiones;
  std::string error;
  std::function<void()> alConvertir;
};

// Fixture. It makes sure the shared application exists before any widget is built and gives each
// test its own temporary folder named by process id and test name. `TearDown` removes that folder
// and everything the window wrote into it.
class Ventana : public ::testing::Test {
 protected:
  void SetUp() override {
    AplicacionDePrueba();
    dir = fs::temp_directory_path() /
          ("tz_ventana_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  ConvertidorDoble doble;
};

TEST_F(Ventana, CaptionControlsAndPlaces) {
  TForm1 f(doble, dir);
  f.show();
  EXPECT_EQ(f.windowTitle(), "Tezmora V2.0.231210");
  EXPECT_EQ(f.size(), QSize(520, 394));

  struct Control {
    QWidget* w;
    QString texto;
    QRect lugar;  // empty size: only the position is fixed
  };
  // Reads the shown text of labels, edits and any kind of button; any other widget gives an empty
  // string.
  auto texto = [](QWidget* w) -> QString {
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    return {};
  };
  const Control controles[] = {
      {f.Label1, "CFDI Factura Electronica (en formato XML)", QRect(12, 20, 0, 0)},
      {f.Edit1, "", QRect(12, 40, 405, 24)},
      {f.Button1, "Cargar", QRect(428, 40, 75, 21)},
      {f.Label2, "PDF de Destino", QRect(12, 76, 0, 0)},
      {f.Edit2, "", QRect(12, 96, 405, 24)},
      {f.Button2, "Definir Destino", QRect(428, 96, 75, 21)},
      {f.Label3, "Formato usar (plantilla XML de Tezmora)", QRect(12, 132, 0, 0)},
      {f.Edit3, "", QRect(12, 152, 405, 24)},
      {f.Button3, "Cargar", QRect(428, 152, 75, 21)},
      {f.Label4, "Logotipo (imagen con extension BMP)", QRect(12, 192, 0, 0)},
      {f.Edit4, "", QRect(12, 212, 405, 24)},
      {f.Button4, "Cargar", QRect(428, 212, 75, 21)},
      {f.Edit5, "1", QRect(164, 312, 45, 24)},
      {f.Button5, "EJECUTAR", QRect(260, 268, 133, 53)},
      {f.BatLabel, "Se grabo Tezmora.bat para poder llamarlo desde la linea de comando",
       QRect(12, 356, 497, 16)},
  };
  // Each control is checked for text and position, and also for size where the table gives one.
  // Every control except the four pick buttons must be bold.
  for (const Control& c : controles) {
    SCOPED_TRACE(c.w->objectName().toStdString());
    EXPECT_EQ(texto(c.w), c.texto);
    EXPECT_EQ(c.w->pos(), c.lugar.topLeft());
    if (!c.lugar.size().isEmpty()) {
      EXPECT_EQ(c.w->size(), c.lugar.size());
    }
    EXPECT_TRUE(c.w->font().bold() || c.w == f.Button1 || c.w == f.Button2 ||
                c.w == f.Button3 || c.w == f.Button4);
  }
  EXPECT_EQ(f.Button5->font().pixelSize(), 16);
  EXPECT_EQ(f.Label1->font().pixelSize(), 13);
  EXPECT_EQ(f.Destino->geometry(), QRect(16, 248, 201, 93));
  EXPECT_EQ(f.DestinoItems[0]->text(), "Convertir a PDF");
  EXPECT_EQ(f.DestinoItems[1]->text(), "Ver en pantalla");
  EXPECT_EQ(f.DestinoItems[2]->text(), "Imprimir   Copias");
  EXPECT_TRUE(f.DestinoItems[0]->isChecked());
  EXPECT_EQ(f.DestinoElegido(), TDestino::rdFile);
  EXPECT_FALSE(f.BatLabel->isVisible());
  EXPECT_FALSE(f.ErrorLabel->isVisible());
  // The copies edit sits beside the third item, above the group, not under it.
  const QRect item3(f.Destino->mapTo(&f, f.DestinoItems[2]->pos()), f.DestinoItems[2]->size());
  // The overlap is checked in window coordinates, which is why the item's position is mapped out
  // of the group first.
  EXPECT_TRUE(item3.intersects(f.Edit5->geometry()));
  // The edit must be the topmost widget at its own center, so it stays clickable above the group
  // box.
  EXPECT_EQ(f.childAt(f.Edit5->geometry().center()), f.Edit5);
  EXPECT_TRUE(doble.peticiones.empty());

  // Only when the variable is set: the batch note is shown just for the picture and then hidden
  // again.
  if (const char* png = std::getenv("TEZMORA_SCREENSHOT")) {
    f.BatLabel->show();
    EXPECT_TRUE(f.grab().save(QString::fromLocal8Bit(png)));
    f.BatLabel->hide();
  }
  const QImage imagen = f.grab().toImage();
  // The grab is scaled by the device pixel ratio, so at a ratio of 2 the expected size is
  // 1040x788.
  EXPECT_EQ(imagen.size(), QSize(520, 394) * imagen.devicePixelRatio());
}

TEST_F(Ventana, PickButtonsConfigureTheirDialogAndFillTheirEdit) {
  TForm1 f(doble, dir);
  const std::string elegido = (dir / "elegido.xml").string();
  // A real file in the test folder, for the hook to select in each dialog.
  std::ofstream(elegido) << "<x/>";

  struct Visto {
    QFileDialog* dialogo;
    QString titulo, sufijo;
    QStringList filtros;
    QFileDialog::AcceptMode modo;
  };
  std::vector<Visto> vistos;
  bool acepta = true;
  // Stands in for showing the modal dialog. It records how the window set the dialog up, selects
  // the prepared file, and returns `acepta`, so the test decides between accept and cancel.
  f.MuestraDialogo = [&](QFileDialog& d) {
    vistos.push_back({&d, d.windowTitle(), d.defaultSuffix(), d.nameFilters(), d.acceptMode()});
    d.selectFile(QString::fromStdString(elegido));
    return acepta;
  };

  struct Caso {
    QPushButton* boton;
    QLineEdit* edit;
    QFileDialog* dialogo;
    const char* titulo;
    const char* sufijo;
    QStringList filtros;
    QFileDialog::AcceptMode modo;
  };
  const Caso casos[] = {
      {f.Button1, f.Edit1, f.OpenDialog, "CARGAR CFD (FACTURA ELECTRONICA)", "xml",
       {"Comprobante Fiscal Digital (*.xml)"}, QFileDialog::AcceptOpen},
      {f.Button2, f.Edit2, f.SaveDialog, "DEFINIR ARCHIVO PDF", "pdf", {"Archivo PDF (*.pdf)"},
       QFileDialog::AcceptSave},
      {f.Button3, f.Edit3, f.OpenDialog, "CARGAR FORMATO (PLANTILLA XML DE TEZMORA)", "xml",
       {"Formato (*.xml)"}, QFileDialog::AcceptOpen},
      {f.Button4, f.Edit4, f.OpenDialog, "CARGAR LOGOTIPO", "bmp", {"Logotipo (*.bmp)"},
       QFileDialog::AcceptOpen},
  };
  // Both labels are shown before each click so the test can see that picking a file hides them
  // again.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.titulo);
    f.BatLabel->show();
    f.ErrorLabel->show();
    vistos.clear();
    c.boton->click();
    // Stops the case unless exactly one dialog was shown, so the reads of the first entry below
    // never index an empty vector.
    ASSERT_EQ(vistos.size(), 1u);
    // Three buttons share the open dialog, and only the PDF button uses the save dialog.
    EXPECT_EQ(vistos[0].dialogo, c.dialogo);
    EXPECT_EQ(vistos[0].titulo, c.titulo);
    EXPECT_EQ(vistos[0].sufijo, c.sufijo);
    EXPECT_EQ(vistos[0].filtros, c.filtros);
    EXPECT_EQ(vistos[0].modo, c.modo);
    EXPECT_EQ(c.edit->text().toStdString(), elegido);
    EXPECT_TRUE(f.BatLabel->isHidden());
    EXPECT_TRUE(f.ErrorLabel->isHidden());
  }

  // Cancelled: the edit keeps what it had.
  acepta = false;
  f.Edit1->setText("antes.xml");
  f.Button1->click();
  EXPECT_EQ(f.Edit1->text(), "antes.xml");
  // Picking files never starts a conversion.
  EXPECT_TRUE(doble.peticiones.empty());
}

TEST_F(Ventana, RunWithEmptyDocumentStillWritesTheBatchFile) {
  // The program's own conversion: nothing to convert, and it says so in the window.
  ContextoAplicacion contexto(dir);
  // The real converter, with a context on the test folder.
  ConvertidorCFD convertidor(contexto);
  TForm1 f(convertidor, dir);
  f.show();
  f.Button5->click();
  // With every edit empty, each path is written as empty quotes. The destination defaults to file
  // and the copy count to the edit's initial 1, and the line ends in CRLF.
  EXPECT_EQ(Lee(dir / "Tezmora.bat"),
            "Tezmora.exe xml=\"\" pdf=\"\" reporte=\"\" logo=\"\" destino=file copias=1\r\n");
  EXPECT_TRUE(f.BatLabel->isVisible());
  EXPECT_TRUE(f.ErrorLabel->isVisible());
  // The batch file is written before the conversion's failure is shown, so the note and the error
  // appear together.
  EXPECT_EQ(f.ErrorLabel->toolTip(), "no XML document given");
}

TEST_F(Ventana, RunToPdfWithTheShippedTemplates) {
  ContextoAplicacion contexto(TEZMORA_BIN_DIR);
  ConvertidorCFD convertidor(contexto);
  TForm1 f(convertidor, dir);
  f.show();
  const fs::path pdf = dir / "factura.pdf";
  f.Edit1->setText(TEZMORA_TEST_DATA "/app/cfdi40.xml");
  f.Edit2->setText(QString::fromStdString(pdf.string()));
  f.Button5->click();
  EXPECT_TRUE(f.ErrorLabel->isHidden()) << f.ErrorLabel->toolTip().toStdString();
  // Only the first five bytes are compared, which are the PDF header.
  EXPECT_EQ(Lee(pdf).substr(0, 5), "%PDF-");
  EXPECT_TRUE(f.BatLabel->isVisible());
  EXPECT_NE(Lee(dir / "Tezmora.bat").find("destino=file copias=1\r\n"), std::string::npos);
}

TEST_F(Ventana, PrinterRunsOncePerCopyAndTheBatchFileSaysSo) {
  TForm1 f(doble, dir);
  f.Edit1->setText("C:\\Facturas\\Año.xml");
  f.Edit2->setText("Impresora €");
  f.Edit3->setText("f.xml");
  f.Edit4->setText("l.bmp");
  f.Edit5->setText("2");
  f.DestinoItems[2]->setChecked(true);
  f.Button5->click();
  // Printer with 2 copies gives two conversions, each carrying the same request built from the
  // edits.
  ASSERT_EQ(doble.peticiones.size(), 2u);
  for (const PeticionDeConversion& p : doble.peticiones) {
    EXPECT_EQ(p.XMLFName, "C:\\Facturas\\Año.xml");
    EXPECT_EQ(p.PDFFName, "Impresora €");
    EXPECT_EQ(p.RepFName, "f.xml");
    EXPECT_EQ(p.LogoFName, "l.bmp");
    EXPECT_EQ(p.Destino, TDestino::rdPrinter);
  }
  // The request keeps the edits' text as typed, while these escapes fix the exact bytes the batch
  // file must hold for the two non-ASCII characters.
  EXPECT_EQ(Lee(dir / "Tezmora.bat"),
            "Tezmora.exe xml=\"C:\\Facturas\\A\xF1o.xml\" pdf=\"Impresora \x80\" reporte=\"f.xml\" "
            "logo=\"l.bmp\" destino=printer copias=2\r\n");
  EXPECT_FALSE(f.BatLabel->isHidden());
  EXPECT_TRUE(f.ErrorLabel->isHidden());

  // No copies: nothing converted, yet the batch file is written; the window says why
  // nothing came out.
  doble.peticiones.clear();
  // With 0 copies the printer loop runs zero times, yet the count is still recorded in the batch
  // file.
  f.Edit5->setText("0");
  f.Button5->click();
  EXPECT_TRUE(doble.peticiones.empty());
  EXPECT_NE(Lee(dir / "Tezmora.bat").find("destino=printer copias=0\r\n"), std::string::npos);
  // The converter never failed here; the error label appears because the run produced nothing.
  EXPECT_FALSE(f.ErrorLabel->isHidden());

  // Preview: one conversion, whatever the copies say.
  f.Edit5->setText("3");
  // Preview converts once whatever the copies edit says, but the batch file still records the
  // edit's value of 3.
  f.DestinoItems[1]->setChecked(true);
  f.Button5->click();
  EXPECT_EQ(doble.peticiones.size(), 1u);
  EXPECT_NE(Lee(dir / "Tezmora.bat").find("destino=preview copias=3\r\n"), std::string::npos);
}

TEST_F(Ventana, FailuresShowInTheWindow) {
  doble.error = "a.xml: unknown version \"1.0\"";
  // The double fails, and the batch folder does not exist, so both the conversion and the batch
  // write fail in one run.
  TForm1 f(doble, dir / "no_such_folder");
  f.Edit1->setText("a.xml");
  f.show();
  f.Button5->click();
  EXPECT_TRUE(f.ErrorLabel->isVisible());
  // The batch file could not be written either: no claim that it was.
  EXPECT_FALSE(f.BatLabel->isVisible());
  const std::string visto = f.ErrorLabel->toolTip().toStdString();
  // `rfind` at position 0 tests for a prefix: the converter's error comes first, then "; ", then
  // the batch file message.
  EXPECT_EQ(visto.rfind("a.xml: unknown version \"1.0\"; ", 0), 0u) << visto;
  EXPECT_NE(visto.find("Tezmora.bat: cannot be written"), std::string::npos) << visto;

  // A later successful run clears the message.
  doble.error.clear();
  // Once the folder exists, the next run can write the batch file and succeeds.
  fs::create_directories(dir / "no_such_folder");
  f.Button5->click();
  EXPECT_FALSE(f.ErrorLabel->isVisible());
  EXPECT_TRUE(f.BatLabel->isVisible());
}

// A run that worked says what it produced; one that did not shows the whole reason,
// wrapped, however long; warnings of the run show under the result.
TEST_F(Ventana, TheResultIsSaidPlainlyAndWhole) {
  TForm1 f(doble, dir);
  f.show();
  const fs::path pdf = dir / "a.pdf";
  f.Edit1->setText("a.xml");
  f.Edit2->setText(QString::fromStdString(pdf.string()));
  f.Button5->click();
  EXPECT_TRUE(f.ListoLabel->isVisible());
  // The success line names the PDF path from the destination edit.
  EXPECT_EQ(f.ListoLabel->text().toStdString(), "Listo: se escribio " + pdf.string());
  EXPECT_TRUE(f.BatLabel->isVisible());  // the batch-file note stays
  EXPECT_FALSE(f.ErrorLabel->isVisible());
  EXPECT_FALSE(f.AvisosLabel->isVisible());

  f.DestinoItems[2]->setChecked(true);
  // A copy count that is not a whole number does not stop the run. It prints one copy and reports
  // the fallback as a warning next to the success line.
  f.Edit5->setText("dos");
  f.Button5->click();
  EXPECT_EQ(f.ListoLabel->text(), "Listo: se envio 1 copia a la impresora");
  EXPECT_TRUE(f.AvisosLabel->isVisible());
  EXPECT_EQ(f.AvisosLabel->text(), "Aviso: copies \"dos\" is not a whole number; printing 1 copy");

  // A 400-character error checks that the label wraps and shows the text whole, not cut short.
  const std::string largo = "a.xml: " + std::string(400, 'x') + " el final";
  doble.error = largo;
  f.DestinoItems[0]->setChecked(true);
  f.Button5->click();
  EXPECT_FALSE(f.ListoLabel->isVisible());
  EXPECT_TRUE(f.ErrorLabel->isVisible());
  EXPECT_EQ(f.ErrorLabel->text().toStdString(), largo);
  EXPECT_TRUE(f.ErrorLabel->wordWrap());
  // The window grows to show it, below the batch-file note.
  EXPECT_GE(f.ErrorLabel->geometry().top(), f.BatLabel->geometry().bottom());
  EXPECT_GT(f.ErrorLabel->height(), 16);
  EXPECT_LE(f.ErrorLabel->geometry().bottom(), f.height());

  // Warnings from the modules and the engine arrive while the run is going on.
  doble.error.clear();
  // The hook calls `Avisa` while `Convierte` is running, so the warning arrives during the run and
  // is shown after it.
  doble.alConvertir = [&] { f.Avisa("printer \"X\" not found; printed on \"Y\""); };
  f.Button5->click();
  EXPECT_EQ(f.AvisosLabel->text(), "Aviso: printer \"X\" not found; printed on \"Y\"");
  doble.alConvertir = nullptr;
  // With no hook, the next run has no warnings and the label hides, so warnings never carry over
  // from one run to the next.
  f.Button5->click();
  EXPECT_FALSE(f.AvisosLabel->isVisible());
  EXPECT_EQ(f.size(), QSize(520, 394));  // one line of result fits the designed window
}

// The PDF, template and logo dialogs start in the document's folder, and the PDF is named
// after the document until the user names it.
TEST_F(Ventana, DialogsStartFromTheDocument) {
  TForm1 f(doble, dir);
  fs::create_directories(dir / "facturas");
  const std::string xml = (dir / "facturas" / "F-17.xml").string();
  std::ofstream(xml) << "<x/>";
  QString carpeta, propuesto;
  // Records where the dialog starts and the file it proposes, then cancels, so no edit changes.
  f.MuestraDialogo = [&](QFileDialog& d) {
    carpeta = d.directory().absolutePath();
    propuesto = d.selectedFiles().value(0);
    return false;
  };
  f.Edit1->setText(QString::fromStdString(xml));
  f.Button2->click();
  EXPECT_EQ(carpeta.toStdString(), (dir / "facturas").string());
  // The proposed PDF takes the document's folder and name with ".pdf" in place of ".xml", so
  // F-17.xml becomes F-17.pdf.
  EXPECT_EQ(propuesto.toStdString(), (dir / "facturas" / "F-17.pdf").string());
  // The template and logo dialogs also open in the document's folder.
  for (QPushButton* b : {f.Button3, f.Button4}) {
    carpeta.clear();
    b->click();
    EXPECT_EQ(carpeta.toStdString(), (dir / "facturas").string());
  }
  // Once named, the PDF's own name is what the dialog shows.
  f.Edit2->setText(QString::fromStdString((dir / "otro.pdf").string()));
  f.Button2->click();
  // Once the destination edit holds a path, that path is proposed instead of one derived from the
  // document.
  EXPECT_EQ(propuesto.toStdString(), (dir / "otro.pdf").string());
}

}  // namespace
}  // namespace tz
