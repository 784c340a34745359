#include "engine/font_warmup.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

namespace tz::engine {

FontWarmUp::FontWarmUp()
    : thread_([this] {
        FcInit();
        std::unique_lock lock(mutex_);
        configured_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return application_ || finishing_; });
        if (!application_) return;
        lock.unlock();
        // Qt's font database is guarded for use from any thread: the layout, wanting it
        // before it is complete, waits for it.
        QFontDatabase::families();
      }) {}

FontWarmUp::~FontWarmUp() { finish(); }

FontWarmUp::WithApplication FontWarmUp::applicationCreated() {
  {
    // fontconfig started twice at once reads everything twice and keeps one: Qt's first
    // font, which may come before this thread has gone on to Qt's list, must find it done.
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return configured_; });
    application_ = true;
  }
  changed_.notify_all();
  return WithApplication(*this);
}

void FontWarmUp::finish() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

}  // namespace tz::engine
