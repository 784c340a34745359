/*
 * Builds the conversion window by hand at fixed pixel positions: four path edits with browse
 * buttons, a destination group with a copies edit beside it, the run button, and result labels
 * below. The browse buttons share two file dialogs through Elige, which also clears what the
 * previous run reported. Button5Click gathers the edits into a request, runs it through Ejecuta,
 * shows the outcome and always writes the batch file. Visible result labels are stacked under the
 * form by AcomodaResultados, which grows the window to fit them.
 */
#include "app/form1.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "app/bat.h"
#include "app/ejecucion.h"

namespace tz {

// Each filter is description|patterns pairs, turned into Qt's form by FiltrosQt.
const FiltroDeDialogo kDialogoXML{"CARGAR CFD (FACTURA ELECTRONICA)", "xml",
                                  "Comprobante Fiscal Digital (*.xml)|*.xml"};
const FiltroDeDialogo kDialogoPDF{"DEFINIR ARCHIVO PDF", "pdf", "Archivo PDF|*.pdf"};
// Our templates are XML files of Tezmora's own report format.
const FiltroDeDialogo kDialogoFormato{"CARGAR FORMATO (PLANTILLA XML DE TEZMORA)", "xml",
                                      "Formato (*.xml)|*.xml"};
const FiltroDeDialogo kDialogoLogo{"CARGAR LOGOTIPO", "bmp", "Logotipo (*.bmp)|*.bmp"};

// Takes the fields in pairs; e.g. "Archivo PDF|*.pdf" becomes "Archivo PDF (*.pdf)", and a last
// field without a partner is dropped. Semicolons between patterns become spaces, which is how Qt
// separates patterns.
QStringList FiltrosQt(const QString& filtro) {
  const QStringList partes = filtro.split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < partes.size(); i += 2) {
    const QString& descripcion = partes[i];
    QString patrones = partes[i + 1];
    patrones.replace(QLatin1Char(';'), QLatin1Char(' '));
    // Qt takes the patterns from the parentheses of the description; a description that
    // already shows them is kept as it is.
    if (descripcion.contains(QLatin1Char('(')))
      out << descripcion;
    else
      out << descripcion + QStringLiteral(" (") + patrones + QLatin1Char(')');
  }
  return out;
}

namespace {

// Designed in "MS Sans Serif".  Where that face is missing, an Arial-width face keeps the
// captions inside the controls they were measured for; the usual substitute (DejaVu Sans)
// is wide enough to cut "Definir Destino" and the batch-file label.
QFont Letra(int alto, bool negrita) {
  QFont f;
  // The families are a fallback list tried in order.
  f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                 QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                 QStringLiteral("Nimbus Sans")});
  f.setStyleHint(QFont::SansSerif);
  // Sizes are given in pixels, to match the fixed pixel geometry of the controls below.
  f.setPixelSize(alto);
  f.setBold(negrita);
  return f;
}

// Both helpers treat std::string as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

}  // namespace

// carpetaBat_ is the folder the batch file is written into on every run.
TForm1::TForm1(Convertidor& convertidor, std::filesystem::path carpetaBat, QWidget* parent)
    : QWidget(parent), convertidor_(convertidor), carpetaBat_(std::move(carpetaBat)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromLatin1(kTituloVentana));
  setFont(Letra(11, false));
  // The designed size; only AcomodaResultados makes the window taller.
  resize(520, 394);
  move(400, 221);

  const QFont negrita = Letra(13, true);
  // These helpers create children parented to this window, so Qt deletes them with it; the member
  // pointers never own them.
  auto etiqueta = [&](const char* nombre, int x, int y, const QString& texto) {
    auto* l = new QLabel(texto, this);
    l->setObjectName(QLatin1String(nombre));
    l->setFont(negrita);
    l->move(x, y);
    l->adjustSize();
    return l;
  };
  auto edicion = [&](const char* nombre, int x, int y, int w, const QString& texto = {}) {
    auto* e = new QLineEdit(texto, this);
    e->setObjectName(QLatin1String(nombre));
    e->setFont(negrita);
    e->setGeometry(x, y, w, 24);
    return e;
  };
  auto boton = [&](const char* nombre, int x, int y, const QString& texto) {
    auto* b = new QPushButton(texto, this);
    b->setObjectName(QLatin1String(nombre));
    b->setGeometry(x, y, 75, 21);
    return b;
  };

  Label1 = etiqueta("Label1", 12, 20, QStringLiteral("CFDI Factura Electronica (en formato XML)"));
  Edit1 = edicion("Edit1", 12, 40, 405);
  Button1 = boton("Button1", 428, 40, QStringLiteral("Cargar"));
  Label2 = etiqueta("Label2", 12, 76, QStringLiteral("PDF de Destino"));
  Edit2 = edicion("Edit2", 12, 96, 405);
  Button2 = boton("Button2", 428, 96, QStringLiteral("Definir Destino"));
  Label3 = etiqueta("Label3", 12, 132, QStringLiteral("Formato usar (plantilla XML de Tezmora)"));
  Edit3 = edicion("Edit3", 12, 152, 405);
  Button3 = boton("Button3", 428, 152, QStringLiteral("Cargar"));
  Label4 = etiqueta("Label4", 12, 192, QStringLiteral("Logotipo (imagen con extension BMP)"));
  Edit4 = edicion("Edit4", 12, 212, 405);
  Button4 = boton("Button4", 428, 212, QStringLiteral("Cargar"));

  Destino = new QGroupBox(this);
  Destino->setObjectName(QStringLiteral("Destino"));
  Destino->setFont(negrita);
  Destino->setGeometry(16, 248, 201, 93);
  // A button's id is its item index, which DestinoElegido and EligeDestino map to file, preview
  // and printer.
  grupo_ = new QButtonGroup(this);
  const char* items[3] = {"Convertir a PDF", "Ver en pantalla", "Imprimir   Copias"};
  // The items share the group's height below its frame evenly, the third one level with
  // the copies edit beside it.
  for (int i = 0; i < 3; ++i) {
    DestinoItems[i] = new QRadioButton(QString::fromLatin1(items[i]), Destino);
    DestinoItems[i]->setObjectName(QStringLiteral("DestinoItem%1").arg(i));
    // E.g. the third item sits at 15 + 2 × 25 = 65 within the group at y 248, i.e. at 313, level
    // with Edit5 at 312.
    DestinoItems[i]->setGeometry(8, 15 + i * 25, 185, 24);
    grupo_->addButton(DestinoItems[i], i);
  }
  // The default destination is converting to PDF.
  DestinoItems[0]->setChecked(true);

  Edit5 = edicion("Edit5", 164, 312, 45, QStringLiteral("1"));
  // Keeps the copies edit on top of the group box that it overlaps.
  Edit5->raise();

  Button5 = new QPushButton(QStringLiteral("EJECUTAR"), this);
  Button5->setObjectName(QStringLiteral("Button5"));
  Button5->setFont(Letra(16, true));
  Button5->setGeometry(260, 268, 133, 53);

  BatLabel = new QLabel(QStringLiteral("Se grabo Tezmora.bat para poder llamarlo desde la linea de comando"), this);
  BatLabel->setObjectName(QStringLiteral("BatLabel"));
  BatLabel->setFont(negrita);
  BatLabel->setStyleSheet(QStringLiteral("color: red"));
  BatLabel->setGeometry(12, 356, 497, 16);
  // Hidden until a run writes the batch file.
  BatLabel->hide();

  auto resultado = [&](const char* nombre, const char* color) {
    auto* l = new QLabel(this);
    l->setObjectName(QLatin1String(nombre));
    l->setFont(Letra(12, false));
    l->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(color)));
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // All three labels start at the same spot; AcomodaResultados stacks the visible ones.
    l->setGeometry(12, 374, 497, 16);
    l->hide();
    return l;
  };
  ErrorLabel = resultado("ErrorLabel", "#b00000");
  ListoLabel = resultado("ListoLabel", "#1e6b30");
  AvisosLabel = resultado("AvisosLabel", "#9a5b00");

  // One open dialog serves buttons 1, 3 and 4, so the last chosen file carries over between them;
  // the save dialog serves only the PDF.
  OpenDialog = new QFileDialog(this);
  OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
  OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog->setFileMode(QFileDialog::ExistingFile);
  SaveDialog = new QFileDialog(this);
  SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
  SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog->setFileMode(QFileDialog::AnyFile);

  // Held in a member so the step that shows a dialog can be replaced; by default it runs the
  // dialog modally.
  MuestraDialogo = [](QFileDialog& d) { return d.exec() == QDialog::Accepted; };

  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
}

TForm1::~TForm1() = default;

TDestino TForm1::DestinoElegido() const {
  // Any other id, including -1 when nothing is checked, counts as file.
  switch (grupo_->checkedId()) {
    case 1: return TDestino::rdPreview;
    case 2: return TDestino::rdPrinter;
    default: return TDestino::rdFile;
  }
}

void TForm1::EligeDestino(TDestino destino) {
  // The inverse of DestinoElegido's mapping.
  const int i = destino == TDestino::rdFile ? 0 : destino == TDestino::rdPreview ? 1 : 2;
  DestinoItems[i]->setChecked(true);
}

void TForm1::Elige(QFileDialog& dialogo, const FiltroDeDialogo& f, QLineEdit* destino) {
  // What the last run reported no longer describes the form once the user changes it.
  BatLabel->hide();
  avisos_.clear();
  MuestraError({});
  MuestraResultado({});
  // Title, suffix and filters are set on every call because the dialogs are shared between
  // buttons.
  dialogo.setWindowTitle(QString::fromLatin1(f.titulo));
  dialogo.setDefaultSuffix(QString::fromLatin1(f.extension));
  dialogo.setNameFilters(FiltrosQt(QString::fromLatin1(f.filtro)));
  // The PDF, template and logo usually sit with the document: start there, and name the
  // PDF after the document until the user has named it.
  const QFileInfo xml(Edit1->text());
  // A filled edit wins and the dialog opens at its file. Otherwise, with a document chosen, the
  // dialog opens in the document's folder and proposes its name with .pdf for the PDF; e.g.
  // /a/b/f.v1.xml gives /a/b/f.v1.pdf, since completeBaseName drops only the last suffix.
  if (!destino->text().isEmpty()) {
    dialogo.selectFile(destino->text());
  } else if (!Edit1->text().isEmpty()) {
    dialogo.setDirectory(xml.absolutePath());
    if (destino == Edit2) dialogo.selectFile(xml.absoluteDir().filePath(xml.completeBaseName() + QStringLiteral(".pdf")));
  }
  // A cancelled dialog leaves the edit unchanged.
  if (MuestraDialogo(dialogo) && !dialogo.selectedFiles().isEmpty()) {
    const QString elegido = dialogo.selectedFiles().constFirst();
    destino->setText(elegido);
    // The next use of the dialog starts from this file, whichever button opens it.
    dialogo.selectFile(elegido);
  }
}

void TForm1::Button1Click() { Elige(*OpenDialog, kDialogoXML, Edit1); }
void TForm1::Button2Click() { Elige(*SaveDialog, kDialogoPDF, Edit2); }
void TForm1::Button3Click() { Elige(*OpenDialog, kDialogoFormato, Edit3); }
void TForm1::Button4Click() { Elige(*OpenDialog, kDialogoLogo, Edit4); }

void TForm1::MuestraError(const QString& texto) {
  ErrorLabel->setText(texto);
  // The tooltip repeats the text.
  ErrorLabel->setToolTip(texto);
  ErrorLabel->setVisible(!texto.isEmpty());
  AcomodaResultados();
}

void TForm1::MuestraResultado(const QString& listo) {
  ListoLabel->setText(listo);
  ListoLabel->setVisible(!listo.isEmpty());
  // Warnings always come from avisos_, so clearing it before the call hides them.
  AvisosLabel->setText(avisos_.join(QLatin1Char('\n')));
  AvisosLabel->setVisible(!avisos_.isEmpty());
  AcomodaResultados();
}

void TForm1::AcomodaResultados() {
  // E.g. with only an error showing and 32 pixels needed, it takes 374 to 406 and the window
  // becomes max(394, 410) = 410 high.
  int y = 374, abajo = 0;
  for (QLabel* l : {ErrorLabel, ListoLabel, AvisosLabel}) {
    if (l->isHidden()) continue;
    // At least one line high.
    const int alto = std::max(16, l->heightForWidth(497));
    l->setGeometry(12, y, 497, alto);
    abajo = y + alto;
    y = abajo + 4;
  }
  // The width is kept, and the height never drops below the designed 394.
  resize(width(), std::max(394, abajo + 4));
}

void TForm1::Avisa(const std::string& texto) {
  avisos_ << QStringLiteral("Aviso: ") + Q(texto);
  // Keeps the current done text, so adding a warning does not erase it.
  MuestraResultado(ListoLabel->text());
}

void TForm1::Button5Click() {
  // Read once so the request, the done message and the batch line all agree.
  const TDestino destino = DestinoElegido();
  PeticionDeConversion p;
  p.XMLFName = S(Edit1->text());
  p.PDFFName = S(Edit2->text());
  p.RepFName = S(Edit3->text());
  p.LogoFName = S(Edit4->text());
  p.Destino = destino;
  p.Copias = S(Edit5->text());

  // The previous run's output is cleared before running.
  avisos_.clear();
  MuestraError({});
  MuestraResultado({});
  BatLabel->hide();
  setCursor(Qt::WaitCursor);
  // Ejecuta blocks the GUI thread until every copy has run.
  const ResultadoEjecucion r = Ejecuta(convertidor_, p);
  unsetCursor();
  // The copies warning is shown even when the run failed.
  if (!r.aviso.empty()) Avisa(r.aviso);

  QString problema;
  // With no error, zero copies or fewer means no conversion ran; e.g. copies "0" to the printer
  // reports "copies: 0, nothing was printed".
  if (!r.error.empty())
    problema = Q(r.error);
  else if (r.copias <= 0)
    problema = QStringLiteral("copies: %1, nothing was printed").arg(r.copias);
  QString listo;
  if (problema.isEmpty()) {
    switch (destino) {
      case TDestino::rdFile:
        // The absolute path shows where a relative PDF name actually went.
        listo = QStringLiteral("Listo: se escribio ") + QFileInfo(Q(p.PDFFName)).absoluteFilePath();
        break;
      case TDestino::rdPrinter:
        // The wording is singular for one copy and plural otherwise.
        listo = r.copias == 1 ? QStringLiteral("Listo: se envio 1 copia a la impresora")
                              : QStringLiteral("Listo: se enviaron %1 copias a la impresora").arg(r.copias);
        break;
      case TDestino::rdPreview:
        listo = QStringLiteral("Listo: vista previa cerrada");
        break;
    }
  }

  // The batch file is written whatever became of the conversion: it is how the user gets
  // a command line to retry or to automate the same request.
  const std::string linea = LineaTezmoraBat(p.XMLFName, p.PDFFName, p.RepFName, p.LogoFName,
                                            destino, p.Copias);
  std::string error;
  // A batch file that cannot be written is added to the problem line, after "; " when there is one
  // already, while the done text still shows.
  if (EscribeTezmoraBat(carpetaBat_ / kNombreBat, linea, error)) {
    BatLabel->show();
  } else {
    if (!problema.isEmpty()) problema += QStringLiteral("; ");
    problema += Q(error);
  }
  // Set last, so both the error and the done line reflect this run.
  MuestraError(problema);
  MuestraResultado(listo);
}

}  // namespace tz
