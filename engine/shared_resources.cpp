#include "engine/shared_resources.h"

#include "engine/picture_file.h"

#include "report/engine.h"

#include <QFileInfo>

#include <system_error>

namespace tz::engine {

namespace {

// Enough for the templates of one run (general, payroll, payments) and a few more.
constexpr std::size_t kTemplatesKept = 8;
constexpr std::size_t kPicturesKept = 8;

// The picture files a template loaded when it was parsed, found as the parser finds them.
std::vector<std::filesystem::path> picturesOf(const Template& tpl) {
  const QString base = QFileInfo(QString::fromStdString(tpl.path)).absolutePath();
  std::vector<std::filesystem::path> files;
  for (const Page& page : tpl.pages)
    forEachSection(page, [&](const Section& s) {
      for (const Element& e : s.elements) {
        if (e.kind != Element::Kind::Image || e.source.isEmpty()) continue;
        const QString file = QFileInfo(e.source).isRelative() ? base + "/" + e.source : e.source;
        files.emplace_back(file.toStdString());
      }
    });
  return files;
}

template <class Entry>
void keepAtMost(std::list<Entry>& entries, std::size_t n) {
  while (entries.size() > n) entries.pop_back();
}

}  // namespace

SharedResources::SharedResources() : faces_(std::make_shared<PdfFaceStore>()) {}
SharedResources::~SharedResources() = default;

SharedResources::Stamp SharedResources::stampOf(const std::filesystem::path& file) {
  std::error_code ec;
  Stamp s;
  s.size = std::filesystem::file_size(file, ec);
  if (ec) return {};
  s.time = std::filesystem::last_write_time(file, ec);
  if (ec) return {};
  s.seen = true;
  return s;
}

std::shared_ptr<const Template> SharedResources::templateAt(const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    for (auto it = templates_.begin(); it != templates_.end(); ++it) {
      if (it->path != path) continue;
      bool current = true;
      for (const auto& [file, stamp] : it->files)
        if (!stamp.seen || stampOf(file) != stamp) current = false;
      if (!current) break;
      templates_.splice(templates_.begin(), templates_, it);
      return templates_.front().parsed;
    }
  }
  // Parsed outside the lock: another engine need not wait for it.  The files are looked at
  // before they are read, so a change made meanwhile is seen by the next run.
  ParsedTemplate entry;
  entry.path = path;
  entry.files.emplace_back(path, stampOf(path));
  auto parsed = std::make_shared<const Template>(loadTemplate(path));
  for (const std::filesystem::path& picture : picturesOf(*parsed)) entry.files.emplace_back(picture, stampOf(picture));
  entry.parsed = parsed;

  std::lock_guard lock(mutex_);
  templates_.remove_if([&](const ParsedTemplate& t) { return t.path == path; });
  templates_.push_front(std::move(entry));
  keepAtMost(templates_, kTemplatesKept);
  return parsed;
}

QImage SharedResources::picture(const std::string& file, const std::string& bitmapName) {
  const Stamp stamp = stampOf(file);
  {
    std::lock_guard lock(mutex_);
    for (auto it = pictures_.begin(); it != pictures_.end(); ++it) {
      if (it->file != file || !stamp.seen || it->stamp != stamp) continue;
      pictures_.splice(pictures_.begin(), pictures_, it);
      return pictures_.front().image;
    }
  }
  std::string why;
  QImage image = readPictureFile(file, why);
  if (image.isNull())
    throw report::EngineError("cannot read the picture " + file + " for bitmap \"" + bitmapName + "\": " + why);
  // An alpha channel that is opaque everywhere would still be written as a mask.
  if (image.hasAlphaChannel()) {
    bool opaque = true;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height() && opaque; ++y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
      for (int x = 0; x < argb.width(); ++x)
        if (qAlpha(line[x]) != 255) {
          opaque = false;
          break;
        }
    }
    if (opaque) image = argb.convertToFormat(QImage::Format_RGB32);
  }
  std::lock_guard lock(mutex_);
  pictures_.remove_if([&](const DecodedPicture& p) { return p.file == file; });
  pictures_.push_front(DecodedPicture{file, stamp, image});
  keepAtMost(pictures_, kPicturesKept);
  return image;
}

}  // namespace tz::engine
