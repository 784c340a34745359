/*
 * Turns component kinds into words for messages, builds "file:line: message" texts and the two
 * error types that carry them, and collects row values as UTF-8. requireComponent() combines
 * Engine::findComponent() with these messages to check a component's kind before a module uses it.
 */
#include "report/engine.h"

#include "util/utf.h"

namespace tz::report {

const char* toString(ComponentKind kind) {
  switch (kind) {
    case ComponentKind::Absent: return "nothing";
    case ComponentKind::Page: return "page";
    case ComponentKind::Bitmap: return "bitmap";
    case ComponentKind::DataView: return "data view";
    case ComponentKind::Other: return "component of another kind";
  }
  // Reached only when the value lies outside the enumerators.
  return "?";
}

std::string located(const std::string& file, int line, const std::string& message) {
  std::string s = file;
  // located("a.rtm", 12, "bad") gives "a.rtm:12: bad", and located("a.rtm", 0, "bad") gives
  // "a.rtm: bad".
  if (line > 0) {
    s.push_back(':');
    s.append(std::to_string(line));
  }
  if (!s.empty()) s.append(": ");
  s.append(message);
  return s;
}

TemplateError::TemplateError(std::string file, int line, const std::string& message)
    : EngineError(located(file, line, message)), file_(std::move(file)), line_(line),
      detail_(message) {}

InvalidComponentType::InvalidComponentType(const std::string& name, ComponentKind expected,
                                           ComponentKind found)
    : EngineError("Invalid type: the template's component \"" + name + "\" is a " +
                  toString(found) + ", a " + toString(expected) + " was expected"),
      expected_(expected), found_(found) {}

void RowWriter::writeString(std::string_view utf8) { values_.emplace_back(utf8); }

// Memo text arrives as UTF-16 and is stored as UTF-8 through toUtf8, so values() holds UTF-8 only.
void RowWriter::writeMemo(std::u16string_view utf16) { values_.push_back(toUtf8(utf16)); }

bool requireComponent(Engine& engine, ComponentKind expected, const std::string& name,
                      const std::string& root) {
  const ComponentKind found = engine.findComponent(name, root);
  if (found == ComponentKind::Absent) return false;
  if (found != expected) {
    // The message names the component with its page, for example "Report2.MainPage.Bitmap1".
    throw InvalidComponentType(root.empty() ? name : root + "." + name, expected, found);
  }
  return true;
}

}  // namespace tz::report
