#pragma once
// What the report engines of one process share, whichever thread each runs on: templates
// parsed once, pictures decoded once, font files read once.  What is handed out is never
// changed afterwards, so engines on several threads read it at the same time; making it is
// guarded here.  A file is read again when its size or modification time changes, so a
// template or logo edited between two runs prints as it is now.
#include <QImage>

#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/pdf_fonts.h"
#include "engine/template.h"

namespace tz::engine {

class SharedResources {
 public:
  SharedResources();
  ~SharedResources();
  SharedResources(const SharedResources&) = delete;
  SharedResources& operator=(const SharedResources&) = delete;

  // The template in `path`, loaded and checked (loadTemplate); the same object while
  // neither it nor the pictures it loads change.  Throws report::TemplateError.
  std::shared_ptr<const Template> templateAt(const std::string& path);

  // The picture in `file` for the bitmap `bitmapName`, decoded; an opaque alpha channel
  // is dropped.  Throws report::EngineError naming both when it cannot be read.
  QImage picture(const std::string& file, const std::string& bitmapName);

  // The font faces PDFs embed (PdfFontCache).
  const std::shared_ptr<PdfFaceStore>& faces() const { return faces_; }

 private:
  // A file as last seen: size and modification time; empty when it could not be looked at.
  struct Stamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time{};
    bool seen = false;
    bool operator==(const Stamp&) const = default;
  };
  static Stamp stampOf(const std::filesystem::path& file);

  struct ParsedTemplate {
    std::string path;
    // The template's file and each picture it loads, with how they looked when parsed.
    std::vector<std::pair<std::filesystem::path, Stamp>> files;
    std::shared_ptr<const Template> parsed;
  };
  struct DecodedPicture {
    std::string file;
    Stamp stamp;
    QImage image;
  };

  std::mutex mutex_;
  std::list<ParsedTemplate> templates_;  // most recently used first
  std::list<DecodedPicture> pictures_;   // most recently used first
  std::shared_ptr<PdfFaceStore> faces_;
};

}  // namespace tz::engine
