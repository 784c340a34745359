#pragma once
// A template held against what the program provides (report/contrato.h): the names its
// texts and if/unless refer to, its pages, images and data views, and what the layout had
// to cut or draw over.  Serves `tezmora --check-template` and the warning the engine gives
// when a run prints a misspelt {Parametro} blank.
#include "engine/layout.h"
#include "engine/template.h"
#include "report/contrato.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tz::engine {

// One name a template refers to.
struct NameUse {
  enum class As { Either, Column, Param };  // {Name} in a row may be a column or a parameter
  enum class Where { Text, If, Unless };
  std::string name;     // without its col: or param: prefix
  std::string written;  // as written, prefix included
  As as = As::Either;
  Where where = Where::Text;
  int line = 0;
  const Page* page = nullptr;  // null: the report's title or author
  const Band* band = nullptr;  // the band whose <row> it is in; null outside rows
};

// Every name the pages (all of them, or only `pages`) and the title and author use, in
// the order written.
std::vector<NameUse> namesUsed(const Template& t, const std::vector<const Page*>* pages = nullptr);

struct Finding {
  enum class Severity { Error, Warning, Note };
  Severity severity = Severity::Error;
  int line = 0;  // 0: the template as a whole
  std::string text;
};

// The columns of the row source a band prints; nullopt when it cannot be told (the
// band's names are then not judged).
using ColumnsOf = std::function<std::optional<std::vector<std::string>>(const Band&)>;

// The names that neither the program (any of `contracts`: one template may serve several
// generations) provides nor, when `params` is given, the run set: they print blank, or make
// an if/unless element never or always show.  One finding per name and use, with its line.
std::vector<Finding> unknownNames(const std::vector<NameUse>& uses,
                                  const std::vector<const ContratoDePlantilla*>& contracts,
                                  const QHash<QString, QString>* params, const ColumnsOf& columnsOf);

// The columns the contracts give a band's data view (any of its connections; DataView1
// gets the concept rows), nullopt when none of them is a row source of the program.
std::optional<std::vector<std::string>> contractColumns(
    const Template& t, const Band& band, const std::vector<const ContratoDePlantilla*>& contracts);

// The text of a layout problem ("the text ... does not fit its box").
Finding describe(const LayoutProblem& p);

// The whole check: unknown names (errors), pages, images and data views the program never
// fills or prints (errors), `problems` found by a layout (warnings), and, as notes, what
// the generations of `notesFor` provide that the template never shows.  Errors and
// warnings are ordered by line, the notes follow.
std::vector<Finding> checkTemplate(const Template& t, const std::vector<const ContratoDePlantilla*>& contracts,
                                   const QHash<QString, QString>* params,
                                   const std::vector<LayoutProblem>& problems,
                                   const std::vector<const ContratoDePlantilla*>& notesFor);

// Lays every page of the template out with no values and one empty row per band, so
// that what does not fit or overlaps even without a document shows up.
std::vector<LayoutProblem> layoutProblems(const Template& t,
                                          const std::vector<const ContratoDePlantilla*>& contracts);

}  // namespace tz::engine
