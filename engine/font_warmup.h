#pragma once
// Starting fontconfig (reading its configuration files) and Qt's list of every installed
// font take a fifth of a one-document run, and nothing before the layout needs them: done
// on the second core while the program starts and reads its document and template, they
// are ready, or nearly, when the first text is laid out.
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tz::engine {

class FontWarmUp {
 public:
  // Starts fontconfig at once: it needs no Qt application.
  FontWarmUp();
  // Waits for whatever is still running.
  ~FontWarmUp();
  FontWarmUp(const FontWarmUp&) = delete;
  FontWarmUp& operator=(const FontWarmUp&) = delete;

  // Waits for fontconfig; then, while the result lives, Qt's font list is built too.  The
  // result waits for that in its turn, so it must go before the Qt application does.
  class WithApplication {
   public:
    explicit WithApplication(FontWarmUp& warmUp) : warmUp_(warmUp) {}
    ~WithApplication() { warmUp_.finish(); }
    WithApplication(const WithApplication&) = delete;
    WithApplication& operator=(const WithApplication&) = delete;

   private:
    FontWarmUp& warmUp_;
  };
  [[nodiscard]] WithApplication applicationCreated();

 private:
  void finish();

  std::mutex mutex_;
  std::condition_variable changed_;
  bool configured_ = false;
  bool application_ = false;
  bool finishing_ = false;
  std::thread thread_;  // last: started once the rest is in place
};

}  // namespace tz::engine
