/*
 * Checks a parsed report template against what the program provides (the parameters, pages,
 * pictures and row sources its contracts list) and turns the results into findings. namesUsed
 * walks the title, the author and every section of the pages, recording each {Name}, if= and
 * unless= reference with its page and, for a band's row, its band. unknownNames checks each
 * reference against the contracts' parameters, the optional document parameters and the row's
 * columns from contractColumns. checkTemplate adds findings for pages, pictures, data views and
 * layout problems, plus notes on what the program provides but the template never uses, then sorts
 * them. layoutProblems produces those layout problems by laying out each page with no parameters
 * and one empty sample row per band.
 */
#include "engine/template_check.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <tuple>

namespace tz::engine {

namespace {

using Severity = Finding::Severity;

// Folds case one byte at a time with std::tolower, so only single-byte letters match across case.
// The four-iterator std::equal makes strings of different lengths unequal.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Splits "col:Name" and "param:Name".
std::pair<NameUse::As, std::string> parseReference(const std::string& written) {
  // "col:Total" gives Column and "Total", "param:Total" gives Param and "Total", and an unprefixed
  // "Total" stays Either, to be resolved against columns and parameters.
  if (written.starts_with("col:")) return {NameUse::As::Column, written.substr(4)};
  if (written.starts_with("param:")) return {NameUse::As::Param, written.substr(6)};
  return {NameUse::As::Either, written};
}

// Appends one NameUse to the caller's vector for each name found. The vector is held by reference,
// so it must outlive the collector.
class NameCollector {
 public:
  explicit NameCollector(std::vector<NameUse>& out) : out_(out) {}

  // Only the names that expandText hands to the callback are used. The callback returns an empty
  // string and the expanded text is discarded.
  void text(const QString& text, int line, const Page* page, const Band* band) {
    expandText(text, [&](const QString& n) {
      add(n.toStdString(), NameUse::Where::Text, line, page, band);
      return QString();
    });
  }

  // An empty ifParam or unlessParam means there is no condition, so nothing is recorded for it.
  void condition(const Condition& c, int line, const Page* page, const Band* band) {
    if (!c.ifParam.empty()) add(c.ifParam, NameUse::Where::If, line, page, band);
    if (!c.unlessParam.empty()) add(c.unlessParam, NameUse::Where::Unless, line, page, band);
  }

  // Records each element's condition before its text. unknownNames relies on this order to mark an
  // element that never shows before it reaches the text on the same line. Images, lines and
  // rectangles contribute only their conditions.
  void section(const Section& s, const Page* page, const Band* band) {
    condition(s.condition, s.line, page, band);
    for (const Element& e : s.elements) {
      condition(e.condition, e.line, page, band);
      if (e.kind == Element::Kind::Text || e.kind == Element::Kind::RichText)
        text(e.text, e.line, page, band);
    }
  }

 private:
  void add(const std::string& written, NameUse::Where where, int line, const Page* page,
           const Band* band) {
    // Only an unprefixed name is reassigned. A "col:" written outside a row stays Column, so
    // unknownNames can report that there are no columns there.
    auto [as, name] = parseReference(written);
    // In a row's header and <empty> the row has no columns: such names are parameters.
    if (!band && as == NameUse::As::Either) as = NameUse::As::Param;
    // Keeps the reference as written, prefix included, for messages, and the stripped name for
    // lookups.
    out_.push_back(NameUse{std::move(name), written, as, where, line, page, band});
  }

  std::vector<NameUse>& out_;
};

// A case-insensitive edit distance that keeps only one row of the table. For example, "Totl"
// against "Total" gives 1 (one insertion). Time is proportional to the product of the two lengths.
std::size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // diagonal holds the previous row's value at j-1, saved before row[j] is overwritten.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
      // The cost of a deletion, an insertion or a substitution (free when the characters match),
      // whichever is least.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// The provided name closest to a misspelt one, when one is close enough to be meant.
std::string suggestion(const std::string& name, const std::vector<const ContratoDePlantilla*>& contracts,
                       const std::vector<std::string>* columns) {
  // Stops before the quadratic distance is computed for an overlong name.
  if (name.size() > 64) return {};  // no name of the program is anywhere near that long
  std::string best;
  // The largest distance accepted is max(1, min(3, size/3)), and one is added because the test
  // below is strict. For a 9-character name distances up to 3 are accepted; for a 2-character name
  // only distance 1.
  std::size_t bestDistance = std::max<std::size_t>(1, std::min<std::size_t>(3, name.size() / 3)) + 1;
  auto consider = [&](std::string_view candidate) {
    if (candidate.ends_with(">")) return;  // a numbered family, never meant literally
    const std::size_t d = editDistance(name, candidate);
    if (d < bestDistance) {
      bestDistance = d;
      best = std::string(candidate);
    }
  };
  // Parameters are tried before columns. Because the comparison is strict, the first candidate at
  // the best distance is kept.
  for (const ContratoDePlantilla* c : contracts)
    for (const GrupoDeParametros& g : c->grupos)
      for (std::string_view p : g.parametros) consider(p);
  if (columns)
    for (const std::string& col : *columns) consider(col);
  // Returns an empty string when nothing is close, so callers can append the result
  // unconditionally.
  return best.empty() ? std::string() : " (did you mean {" + best + "}?)";
}

// Rebuilds the reference as the template writes it, for example if="Customer" or {col:Total}.
std::string written(const NameUse& u) {
  switch (u.where) {
    case NameUse::Where::If: return "if=\"" + u.written + "\"";
    case NameUse::Where::Unless: return "unless=\"" + u.written + "\"";
    case NameUse::Where::Text: break;
  }
  return "{" + u.written + "}";
}

// The tail of the message: what an unknown name makes the element do.
std::string consequence(const NameUse& u) {
  switch (u.where) {
    case NameUse::Where::If: return "; the element never shows";
    case NameUse::Where::Unless: return "; the element always shows";
    case NameUse::Where::Text: break;
  }
  return "; it prints blank";
}

// Joins the names with ", ". An empty vector gives an empty string.
std::string joined(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
  return s;
}

const char* kindName(const Element& e) {
  switch (e.kind) {
    case Element::Kind::Text: return "<text>";
    case Element::Kind::RichText: return "<richtext>";
    case Element::Kind::Image: return "<image>";
    case Element::Kind::Line: return "<line>";
    case Element::Kind::Rect: return "<rect>";
  }
  return "element";
}

// Collapses whitespace, then cuts anything over 40 characters to 39 plus an ellipsis, so the
// result is at most 40 characters.
QString snippet(const QString& text) {
  QString s = text.simplified();
  if (s.size() > 40) s = s.left(39) + QChar(0x2026);
  return s;
}

// One empty row of the columns a band's data view has, for a layout without a document.
class SampleRows final : public report::RowSource {
 public:
  explicit SampleRows(std::vector<std::string> columns) : columns_(std::move(columns)) {}
  // Reports exactly one row, so every band lays out one row.
  int open() override { return 1; }
  std::vector<report::Column> columns() override {
    std::vector<report::Column> out;
    // Every column is declared a String, whatever type the real source gives it.
    for (const std::string& c : columns_) out.push_back(report::Column{c, report::ColumnType::String, 0, {}, {}});
    return out;
  }
  // Writes one empty string per column, whatever row index is asked for.
  void row(int, report::RowWriter& w) override {
    for (std::size_t i = 0; i < columns_.size(); ++i) w.writeString({});
  }

 private:
  std::vector<std::string> columns_;
};

// For example, "Report2" and "MainPage" give "Report2.MainPage", the form the contracts use for
// pages and pictures.
std::string fullName(const Template& t, const Page& p) { return t.name + "." + p.name; }

// Visits every element of every section in the order of forEachSection.
template <class F>
void forEachElement(const Page& p, F f) {
  forEachSection(p, [&](const Section& s) {
    for (const Element& e : s.elements) f(e);
  });
}

}  // namespace

// With pages null, every page of the template is walked; otherwise only the listed ones. The title
// and author have no page and no band.
std::vector<NameUse> namesUsed(const Template& t, const std::vector<const Page*>* pages) {
  std::vector<NameUse> out;
  NameCollector names(out);
  names.text(t.title, t.line, nullptr, nullptr);
  names.text(t.author, t.line, nullptr, nullptr);
  auto page = [&](const Page& p) {
    names.section(p.header, &p, nullptr);
    names.section(p.footer, &p, nullptr);
    for (const FlowItem& item : p.body) {
      // A body item's condition is recorded without a band, so an unprefixed name there is taken
      // as a parameter.
      names.condition(item.condition, item.line, &p, nullptr);
      if (!item.band) {
        names.section(item.block, &p, nullptr);
        continue;
      }
      names.section(item.band->header, &p, nullptr);
      // Only the row section receives the band. The header and the empty section get null, so
      // their unprefixed names become parameters.
      names.section(item.band->row, &p, item.band.get());
      names.section(item.band->empty, &p, nullptr);
    }
  };
  if (pages) {
    for (const Page* p : *pages) page(*p);
  } else {
    for (const Page& p : t.pages) page(p);
  }
  return out;
}

// Each use yields at most one error finding.
std::vector<Finding> unknownNames(const std::vector<NameUse>& uses,
                                  const std::vector<const ContratoDePlantilla*>& contracts,
                                  const QHash<QString, QString>* params, const ColumnsOf& columnsOf) {
  std::vector<Finding> out;
  std::set<std::tuple<std::string, int, NameUse::Where, NameUse::As>> seen;
  // An element whose if= nothing provides never shows: what its text uses is moot.
  std::set<int> neverShown;
  const std::string nor = params ? " nor one this document sets" : "";
  for (const NameUse& u : uses) {
    if (u.written == "PageNumber" || u.written == "PageCount") continue;
    // A name is judged once per line, place and kind, so the same {Name} twice on one line gives
    // one finding.
    if (!seen.insert({u.name, u.line, u.where, u.as}).second) continue;
    if (u.where == NameUse::Where::Text && neverShown.count(u.line)) continue;
    // A name is provided when any contract lists it as a parameter, or when the document's
    // parameters contain it.
    const bool provided =
        std::any_of(contracts.begin(), contracts.end(), [&](const ContratoDePlantilla* c) { return c->EsParametro(u.name); }) ||
        (params && params->contains(QString::fromStdString(u.name)));
    std::optional<std::vector<std::string>> columns;
    // When a row's columns cannot be determined, the use is skipped with no finding. Outside a
    // band, columns stays empty and isColumn is false.
    if (u.band) {
      columns = columnsOf(*u.band);
      if (!columns) continue;
    }
    const bool isColumn = columns && std::any_of(columns->begin(), columns->end(), [&](const std::string& c) {
                            return sameIgnoringCase(c, u.name);
                          });
    const std::string rows = u.band ? "the rows of data view \"" + u.band->dataView + "\"" : std::string();
    std::string text;
    // A "col:" name needs a column, a "param:" name needs a parameter, and an unprefixed name in a
    // row is accepted if it is either.
    switch (u.as) {
      case NameUse::As::Column:
        if (isColumn) continue;
        text = written(u) + (u.band ? " is not a column of " + rows + " (" + joined(*columns) + ")"
                                    : " is outside a band's <row>, where there are no columns");
        break;
      case NameUse::As::Param:
        if (provided) continue;
        text = written(u) + " is not a parameter the program provides" + nor;
        break;
      case NameUse::As::Either:
        if (isColumn || provided) continue;
        text = written(u) + " is neither a column of " + rows + " nor a parameter the program provides" + nor;
        break;
    }
    // Only an if= that produced an error marks its line, so later text uses on that line are
    // skipped.
    if (u.where == NameUse::Where::If) neverShown.insert(u.line);
    text += consequence(u) + suggestion(u.name, contracts, columns ? &*columns : nullptr);
    out.push_back(Finding{Severity::Error, u.line, std::move(text)});
  }
  return out;
}

// Returns nullopt when the template lacks the data view or no contract supplies a source for it.
// An empty vector means a source was found that has no columns.
std::optional<std::vector<std::string>> contractColumns(
    const Template& t, const Band& band, const std::vector<const ContratoDePlantilla*>& contracts) {
  const DataView* dv = t.findDataView(band.dataView);
  if (!dv) return std::nullopt;
  std::optional<std::vector<std::string>> out;
  // Merges the columns in first-seen order, skipping exact duplicates.
  auto add = [&](const FuenteDeFilas& f) {
    if (!out) out.emplace();
    for (std::string_view c : f.columnas)
      if (std::none_of(out->begin(), out->end(), [&](const std::string& have) { return have == c; }))
        out->emplace_back(c);
  };
  // Each contract adds at most one source: its concept source for the concept view, otherwise the
  // first of the view's connections it knows.
  for (const ContratoDePlantilla* c : contracts) {
    // The program connects its concept view itself, whatever the template says.
    if (dv->name == c->vistaDeConceptos) {
      if (const FuenteDeFilas* f = c->Fuente(c->conexionDeConceptos)) add(*f);
      continue;
    }
    for (const std::string& conn : dv->connections)
      if (const FuenteDeFilas* f = c->Fuente(conn)) {
        add(*f);
        break;
      }
  }
  return out;
}

Finding describe(const LayoutProblem& p) {
  const std::string quoted = "\"" + snippet(p.text).toStdString() + "\"";
  std::string text;
  switch (p.kind) {
    case LayoutProblem::Kind::LinesDropped:
      text = "the text " + quoted + " does not fit its box: " + std::to_string(p.linesDropped) + " of " +
             std::to_string(p.lines) + " lines are not printed (overflow=\"clip\")";
      break;
    case LayoutProblem::Kind::TooWide:
      text = "the text " + quoted + " is wider than its box (wrap=\"false\")";
      break;
    case LayoutProblem::Kind::NotShrunk:
      text = "the text " + quoted +
             " does not fit its box even at min-font-size; it is printed at that size and the box grows";
      break;
    case LayoutProblem::Kind::Overlap:
      text = std::string("this ") + kindName(*p.element) + " covers part of the " + kindName(*p.other) +
             " at line " + std::to_string(p.other->line);
      break;
  }
  return Finding{Severity::Warning, p.element ? p.element->line : 0, std::move(text)};
}

std::vector<Finding> checkTemplate(const Template& t, const std::vector<const ContratoDePlantilla*>& contracts,
                                   const QHash<QString, QString>* params,
                                   const std::vector<LayoutProblem>& problems,
                                   const std::vector<const ContratoDePlantilla*>& notesFor) {
  // Names are collected once over all pages and reused for the notes at the end.
  const std::vector<NameUse> uses = namesUsed(t);
  std::vector<Finding> out = unknownNames(
      uses, contracts, params, [&](const Band& b) { return contractColumns(t, b, contracts); });
  auto error = [&](int line, std::string text) { out.push_back(Finding{Severity::Error, line, std::move(text)}); };
  auto note = [&](std::string text) { out.push_back(Finding{Severity::Note, 0, std::move(text)}); };
  auto any = [&](auto pred) { return std::any_of(contracts.begin(), contracts.end(), pred); };

  // Pages and pictures.
  std::vector<std::string> pagesLookedUp;
  // Collects the page names of all contracts, each once, in contract order, for use in messages.
  for (const ContratoDePlantilla* c : contracts)
    for (std::string_view p : c->paginas)
      if (std::find(pagesLookedUp.begin(), pagesLookedUp.end(), p) == pagesLookedUp.end())
        pagesLookedUp.emplace_back(p);
  // A page no contract looks up is only warned about when it is the first page; any later one is
  // an error.
  for (std::size_t i = 0; i < t.pages.size(); ++i) {
    const Page& p = t.pages[i];
    const std::string full = fullName(t, p);
    if (!any([&](const ContratoDePlantilla* c) { return c->EsPagina(full); })) {
      if (i == 0)
        out.push_back(Finding{Severity::Warning, p.line,
                              "page \"" + full + "\" is not one the program looks up (" + joined(pagesLookedUp) +
                                  "); it prints only because it is the first page, and without the "
                                  "logo and QR code, which go on Report2.MainPage"});
      else
        error(p.line, "page \"" + full + "\" never prints: the program prints only " + joined(pagesLookedUp) +
                          ", or the first page when the template has none of them");
    }
    // Only named elements can be pictures the program sets, so unnamed ones are skipped.
    forEachElement(p, [&](const Element& e) {
      if (e.name.empty()) return;
      const bool looked = any([&](const ContratoDePlantilla* c) { return c->EsImagen(full, e.name); });
      // A name the program sets a picture on but that is not an <image> is an error. So is an
      // <image> the program does not set that has no src.
      if (looked && e.kind != Element::Kind::Image)
        error(e.line, std::string("\"") + e.name + "\" is a " + kindName(e) + ", but the program sets a picture on " +
                          full + "." + e.name + ": the run stops with an \"Invalid type\" error");
      else if (!looked && e.kind == Element::Kind::Image && e.source.isEmpty())
        error(e.line, "the image \"" + e.name + "\" has no src and is not one the program sets on " + full +
                          "; it prints empty");
    });
  }

  // Data views: each must reach a row source of the program.
  for (const DataView& dv : t.dataViews) {
    // The concept view is skipped because the program connects it itself.
    if (any([&](const ContratoDePlantilla* c) { return dv.name == c->vistaDeConceptos; })) continue;
    // The view is reached when any of its connections is a row source of any contract.
    const bool reached = std::any_of(dv.connections.begin(), dv.connections.end(), [&](const std::string& conn) {
      return any([&](const ContratoDePlantilla* c) { return c->Fuente(conn) != nullptr; });
    });
    if (!reached) {
      // Lists the distinct source connections of all contracts, for the message.
      std::vector<std::string> sources;
      for (const ContratoDePlantilla* c : contracts)
        for (const FuenteDeFilas& f : c->fuentes)
          if (std::find(sources.begin(), sources.end(), f.conexion) == sources.end()) sources.emplace_back(f.conexion);
      error(dv.line, "the data view \"" + dv.name + "\" connects to \"" + joined(dv.connections) +
                         "\", which is no row source of the program (they are " + joined(sources) + ")");
    }
  }

  // What the layout had to cut or draw over, once per element (and pair).
  std::set<std::tuple<int, const Element*, const Element*>> seen;
  // The same problem reported repeatedly for one element (or pair of elements) gives a single
  // warning.
  for (const LayoutProblem& p : problems)
    if (seen.insert({static_cast<int>(p.kind), p.element, p.other}).second) out.push_back(describe(p));

  // What the program provides and the template never shows.
  for (const ContratoDePlantilla* c : notesFor) {
    const std::string gen = NombreDeGeneracion(c->generacion);
    for (const GrupoDeParametros& g : c->grupos) {
      std::vector<std::string> missing;
      // "col:" uses are left out, since a column never shows a parameter. Whether a use shows an
      // entry is decided by NombreDelContrato.
      for (std::string_view entry : g.parametros)
        if (std::none_of(uses.begin(), uses.end(), [&](const NameUse& u) {
              return u.as != NameUse::As::Column && NombreDelContrato(entry, u.name);
            }))
          missing.emplace_back(entry);
      // A one-parameter group gets its own wording. A group with nothing shown is reported as a
      // count, and a partly shown group lists what is missing. For example, a group of 3 with 1
      // unshown gets the last form.
      if (missing.size() == 1 && g.parametros.size() == 1)
        note(gen + ": " + missing.front() + " (" + std::string(g.nombre) + ") is not shown");
      else if (missing.size() == g.parametros.size())
        note(gen + ": none of the " + std::to_string(missing.size()) + " " + std::string(g.nombre) +
             " parameters is shown (" + joined(missing) + ")");
      else if (!missing.empty())
        note(gen + ": " + std::string(g.nombre) + " parameters not shown: " + joined(missing));
    }
    for (std::string_view page : c->paginas)
      if (std::none_of(t.pages.begin(), t.pages.end(), [&](const Page& p) { return fullName(t, p) == page; }))
        note(gen + ": the template has no page " + std::string(page));
    // A picture counts as found when any element on that page has its name, whatever the element's
    // kind.
    for (const ImagenDelContrato& img : c->imagenes) {
      bool found = false;
      for (const Page& p : t.pages)
        if (fullName(t, p) == img.pagina)
          forEachElement(p, [&](const Element& e) { found = found || e.name == img.nombre; });
      if (!found) note(gen + ": no image " + std::string(img.nombre) + " on " + std::string(img.pagina));
    }
    for (const FuenteDeFilas& f : c->fuentes) {
      // Compares addresses to tell whether this source is the one the contract uses for concepts;
      // that source is used only through the concept view.
      const bool concepts = c->Fuente(c->conexionDeConceptos) == &f;
      const bool used = std::any_of(t.dataViews.begin(), t.dataViews.end(), [&](const DataView& dv) {
        if (concepts) return dv.name == c->vistaDeConceptos;
        return std::any_of(dv.connections.begin(), dv.connections.end(),
                           [&](const std::string& conn) { return sameIgnoringCase(conn, f.conexion); });
      });
      if (!used) note(gen + ": the rows of " + std::string(f.conexion) + " are not printed");
    }
  }

  // Errors and warnings come before notes, each ordered by line. stable_sort keeps findings on the
  // same line in the order they were added.
  std::stable_sort(out.begin(), out.end(), [](const Finding& a, const Finding& b) {
    const bool an = a.severity == Severity::Note, bn = b.severity == Severity::Note;
    if (an != bn) return bn;
    return a.line < b.line;
  });
  return out;
}

// Lays out one page at a time with an empty parameter table, collecting every problem the layout
// reports.
std::vector<LayoutProblem> layoutProblems(const Template& t,
                                          const std::vector<const ContratoDePlantilla*>& contracts) {
  std::vector<LayoutProblem> problems;
  const QHash<QString, QString> none;
  // Owns the sample sources, so the pointers given to the layout stay valid until the function
  // returns.
  std::vector<std::unique_ptr<SampleRows>> sources;
  for (const Page& p : t.pages) {
    LayoutRequest req;
    req.tpl = &t;
    req.pages = {&p};
    req.params = &none;
    // Called for each band. A band whose columns are unknown gets a source with no columns.
    req.source = [&](const Band& band) -> report::RowSource* {
      sources.push_back(std::make_unique<SampleRows>(contractColumns(t, band, contracts).value_or(
          std::vector<std::string>())));
      return sources.back().get();
    };
    req.problem = [&](const LayoutProblem& problem) { problems.push_back(problem); };
    layoutReport(req);
  }
  return problems;
}

}  // namespace tz::engine
