#pragma once
#include <QString>
#include <QStringList>

namespace tz::engine {

// The installed printer a loosely written name stands for, or -1.  Letter case and
// surrounding blanks do not matter; an exact name wins over a printer whose name starts
// with the text, which wins over one whose name merely contains it.  Among equals the first
// installed printer is taken.  An empty text matches nothing, so the current printer stays.
int matchPrinter(const QStringList& installed, const QString& wanted);

}  // namespace tz::engine
