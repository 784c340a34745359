#pragma once
// The report engine as the report modules see it.  The modules only fill a template with
// values (parameters, images, row sources) and run it; how the template is laid out and
// where the pages go is the engine's business (engine/ implements this on Qt).  Nothing
// here depends on Qt, so the modules stay in the core library.
//
// One run, in the order the modules call it:
//   setDestination -> open -> clearParams -> findComponent / setBitmapFile / setBitmapImage
//   -> setPageList -> setConnectionName -> selectPrinter -> setParam... -> execute -> close
//
// Failures are exceptions derived from EngineError; the modules do not catch them, so they
// end the conversion and reach the pipeline with a message fit to show the user.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tz::report {

// Where execute() sends the pages.  The numeric values are those of the command line's
// destino= (0 preview, 1 printer, 2 file).
enum class Destination { Preview = 0, Printer = 1, File = 2 };

// What a name found by findComponent() is.  The modules expect one kind per name; anything
// else named like that is an invalid-type error (see requireComponent()).
enum class ComponentKind { Absent, Page, Bitmap, DataView, Other };

const char* toString(ComponentKind kind);

// A picture handed over by the program (the QR symbols): 8-bit gray, row-major, no padding,
// 0 = black, 255 = white.  The engine prints it without smoothing, so a bilevel image stays
// bilevel at any size.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> gray;  // width * height bytes

  // The same picture as a square grid of modules, when it is one (a QR symbol filling the
  // picture): modules * modules values, row-major, 0 = dark, 255 = light; module (c, r)
  // covers the pixels whose column is c * width / modules (rounded down) and whose row is
  // r * height / modules.  Empty otherwise.  The engine prints the grid instead of the
  // pixels: one bit per module, scaled by the page, sharp at any size and far cheaper to
  // write than the enlarged pixels.
  int modules = 0;
  std::vector<std::uint8_t> moduleGray;  // modules * modules bytes

  bool valid() const {
    return width > 0 && height > 0 && gray.size() == static_cast<std::size_t>(width) * height;
  }
  bool hasModules() const {
    return modules > 0 && moduleGray.size() == static_cast<std::size_t>(modules) * modules;
  }
};

// Every engine failure.  what() is a complete sentence for the user.
class EngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The template cannot be used: unreadable, not our format, or wrong inside.  file() and
// line() (1-based, 0 when unknown) point at the culprit; what() already includes them.
class TemplateError : public EngineError {
 public:
  TemplateError(std::string file, int line, const std::string& message);
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  // The message without the "file:line: " prefix.
  const std::string& detail() const { return detail_; }

 private:
  std::string file_;
  int line_;
  std::string detail_;
};

// "file:line: message", the way every message about a place in a template reads; the
// line is left out when it is 0, the file when it is empty.
std::string located(const std::string& file, int line, const std::string& message);

// A component exists under the expected name but is of another kind (a text box called
// "QRCode", a bitmap called "Report2.MainPage").  Ends the run.
class InvalidComponentType : public EngineError {
 public:
  InvalidComponentType(const std::string& name, ComponentKind expected, ComponentKind found);
  ComponentKind expected() const { return expected_; }
  ComponentKind found() const { return found_; }

 private:
  ComponentKind expected_;
  ComponentKind found_;
};

// The output could not be produced (PDF not writable, no printer).  A PDF that existed
// before keeps its old content.
class OutputError : public EngineError {
 public:
  using EngineError::EngineError;
};

// ---------------------------------------------------------------------------------------
// Row sources: the repeating parts (concepts, payroll lines, payment documents) come from
// the report modules through this protocol.  The engine calls, on the caller's thread and
// during execute() only:
//   open()      once per band that prints the source; returns the number of rows;
//   columns()   the column declarations, in the order row() writes them;
//   row(i, w)   for i = 0 .. count-1, writing every column in declared order.

enum class ColumnType {
  String,  // short text
  Memo,    // long text with line breaks; handed over as UTF-16
};

struct Column {
  std::string name;        // what templates refer to
  ColumnType type = ColumnType::String;
  int width = 0;           // declared width in characters (informative)
  std::string fullName;    // empty means the same as name
  std::string description;
};

// Collects the values of one row.  String values are UTF-8; memo values are UTF-16 code
// units (the modules build long texts in UTF-16, where their length limits are counted),
// converted here so the engine sees UTF-8 only.
class RowWriter {
 public:
  void writeString(std::string_view utf8);
  void writeMemo(std::u16string_view utf16);

  const std::vector<std::string>& values() const { return values_; }
  void clear() { values_.clear(); }

 private:
  std::vector<std::string> values_;
};

class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual int open() = 0;
  virtual std::vector<Column> columns() = 0;
  virtual void row(int index, RowWriter& out) = 0;
};

// ---------------------------------------------------------------------------------------

class Engine {
 public:
  virtual ~Engine() = default;

  // Row sources live as long as the module that owns them; the engine keeps a non-owning
  // pointer under `name` (letter case is kept but ignored when a data view is resolved).
  // nullptr removes the registration.  Use one engine per report module: a template's data
  // views may list alternative connection names, and the first registered one is used.
  virtual void registerRowSource(const std::string& name, RowSource* source) = 0;

  // Step 1.  outputFile is the PDF path for Destination::File and ignored otherwise.
  virtual void setDestination(Destination destination, const std::string& outputFile) = 0;

  // Step 2.  Loads and checks the template; throws TemplateError.  Forgets every image,
  // page list and connection set for an earlier template.
  virtual void open(const std::string& templatePath) = 0;
  virtual void clearParams() = 0;

  // Step 3.  Without root: a page by full name ("Report2.MainPage") or a data view
  // ("DataView1").  With root = a page's full name: a component on that page ("Bitmap1").
  virtual ComponentKind findComponent(const std::string& name, const std::string& root = {}) = 0;

  // Step 4.  The bitmap `name` on page `page` (full name) prints the picture in `path`
  // (read when the report runs) or the given image.  Throws InvalidComponentType when the
  // name is not a bitmap, EngineError when it does not exist.
  virtual void setBitmapFile(const std::string& page, const std::string& name,
                             const std::string& path) = 0;
  virtual void setBitmapImage(const std::string& page, const std::string& name,
                              const Image& image) = 0;

  // Step 5.  Full page names, printed in this order.  Empty names are skipped; without a
  // page list the report prints its first page.
  virtual void setPageList(const std::vector<std::string>& pages) = 0;

  // Step 6.  The data view prints the row source registered under `connection`.
  virtual void setConnectionName(const std::string& dataView, const std::string& connection) = 0;

  // Step 7.  Chooses an installed printer whose name matches loosely; no match keeps the
  // current one.  Returns whether a printer was chosen.  A run towards a PDF file chooses
  // none (and the engine need not look at the printers at all).
  virtual bool selectPrinter(const std::string& name) = 0;

  // Step 8.  Names the template does not use are harmless; unset names print empty.
  virtual void setParam(const std::string& name, const std::string& value) = 0;

  // Step 9.
  virtual void execute() = 0;
  virtual void close() = 0;
};

// Looks a component up and checks its kind: true when it exists with the expected kind,
// false when nothing has that name (the caller skips its step), InvalidComponentType when
// the name belongs to something else.
bool requireComponent(Engine& engine, ComponentKind expected, const std::string& name,
                      const std::string& root = {});

}  // namespace tz::report
