#pragma once
// The main window: pick the document, the PDF, the template and the logo, choose where the
// result goes, press EJECUTAR; the same conversion is then written to Tezmora.bat.
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>

#include "app/destino.h"

class QButtonGroup;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tz {

class Convertidor;

// Caption of the main window.
inline constexpr const char* kTituloVentana = "Tezmora V2.0.231210";

struct FiltroDeDialogo {
  const char* titulo;
  const char* extension;  // default suffix, without the dot
  const char* filtro;     // "description|pattern"
};
// The four pick dialogs, in the order of Button1 to Button4.
extern const FiltroDeDialogo kDialogoXML, kDialogoPDF, kDialogoFormato, kDialogoLogo;

// "description|pattern[|description|pattern...]" as Qt name filters.
QStringList FiltrosQt(const QString& filtro);

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // `convertidor` runs the conversions; `carpetaBat` is where Tezmora.bat goes (the
  // current directory in the program).
  TForm1(Convertidor& convertidor, std::filesystem::path carpetaBat, QWidget* parent = nullptr);
  ~TForm1() override;

  // Shows a prepared dialog and tells whether the user accepted a file.  Replaceable so
  // that the pick buttons can be driven without a person in front of the screen.
  std::function<bool(QFileDialog&)> MuestraDialogo;

  TDestino DestinoElegido() const;
  void EligeDestino(TDestino destino);

  // A warning of the run in progress (a fallback the program took), shown under its
  // result.
  void Avisa(const std::string& texto);

  QLabel *Label1, *Label2, *Label3, *Label4;
  QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
  QPushButton *Button1, *Button2, *Button3, *Button4, *Button5;
  QGroupBox* Destino;
  QRadioButton* DestinoItems[3];
  QLabel* BatLabel;
  // Why the last run produced nothing, whole (wrapped; also in its tool tip).
  QLabel* ErrorLabel;
  // What the last successful run produced, and what it did otherwise than asked.
  QLabel* ListoLabel;
  QLabel* AvisosLabel;
  QFileDialog* OpenDialog;
  QFileDialog* SaveDialog;

 public slots:
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();

 private:
  void Elige(QFileDialog& dialogo, const FiltroDeDialogo& f, QLineEdit* destino);
  void MuestraError(const QString& texto);
  void MuestraResultado(const QString& listo);
  // Stacks the result labels under the batch-file note and fits the window to them.
  void AcomodaResultados();

  Convertidor& convertidor_;
  std::filesystem::path carpetaBat_;
  QButtonGroup* grupo_;
  QStringList avisos_;
};

}  // namespace tz
