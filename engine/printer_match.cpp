/*
 * Scans the installed printers once. An exact match returns at once, while the first prefix match
 * and the first substring match are kept as fallbacks.
 */
#include "engine/printer_match.h"

namespace tz::engine {

int matchPrinter(const QStringList& installed, const QString& wanted) {
  const QString w = wanted.trimmed();
  if (w.isEmpty()) return -1;
  int prefix = -1, contains = -1;
  for (int i = 0; i < installed.size(); ++i) {
    const QString& name = installed[i];
    if (name.trimmed().compare(w, Qt::CaseInsensitive) == 0) return i;
    if (prefix < 0 && name.trimmed().startsWith(w, Qt::CaseInsensitive)) prefix = i;
    if (contains < 0 && name.contains(w, Qt::CaseInsensitive)) contains = i;
  }
  return prefix >= 0 ? prefix : contains;
}

}  // namespace tz::engine
