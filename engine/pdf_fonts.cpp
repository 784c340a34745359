#include "engine/pdf_fonts.h"

#include "engine/pdf_images.h"

#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>

namespace tz::engine {

namespace {

// Big-endian readers that read zero past the end of a table (a short or missing table
// then gives neutral values instead of a crash).
std::uint16_t u16(const QByteArray& t, qsizetype at) {
  if (at < 0 || at + 2 > t.size()) return 0;
  return static_cast<std::uint16_t>((static_cast<unsigned char>(t[at]) << 8) | static_cast<unsigned char>(t[at + 1]));
}
std::int16_t s16(const QByteArray& t, qsizetype at) { return static_cast<std::int16_t>(u16(t, at)); }
std::uint32_t u32(const QByteArray& t, qsizetype at) {
  return (static_cast<std::uint32_t>(u16(t, at)) << 16) | u16(t, at + 2);
}

void put16(QByteArray& out, std::uint32_t v) {
  out += static_cast<char>((v >> 8) & 0xff);
  out += static_cast<char>(v & 0xff);
}
void put32(QByteArray& out, std::uint32_t v) {
  put16(out, v >> 16);
  put16(out, v & 0xffff);
}

// The tables a PDF font program needs.  Everything else (layout features, kerning,
// hinting) served the shaping, which is already done.
constexpr std::array<const char*, 6> kTrueTypeTables = {"glyf", "head", "hhea", "hmtx", "loca", "maxp"};
// A CFF font travels as a whole OpenType file, which readers expect to be complete.
constexpr std::array<const char*, 8> kCffTables = {"CFF ", "OS/2", "cmap", "head", "hhea", "hmtx", "maxp", "post"};

// An OpenType file made of the given tables (sorted by tag, as the directory must be).
QByteArray buildSfnt(std::uint32_t version, const std::vector<std::pair<QByteArray, QByteArray>>& tables) {
  const auto n = static_cast<std::uint32_t>(tables.size());
  std::uint32_t pow2 = 1, log2 = 0;
  while (pow2 * 2 <= n) {
    pow2 *= 2;
    ++log2;
  }
  QByteArray out;
  put32(out, version);
  put16(out, n);
  put16(out, pow2 * 16);
  put16(out, log2);
  put16(out, n * 16 - pow2 * 16);
  std::uint32_t offset = 12 + 16 * n;
  for (const auto& [tag, data] : tables) {
    out += tag;
    std::uint32_t sum = 0;
    for (qsizetype i = 0; i < data.size(); i += 4) sum += u32(data, i);  // zero-padded
    put32(out, sum);
    put32(out, offset);
    put32(out, static_cast<std::uint32_t>(data.size()));
    offset += (static_cast<std::uint32_t>(data.size()) + 3) & ~3u;
  }
  for (const auto& [tag, data] : tables) {
    out += data;
    while (out.size() % 4) out += '\0';
  }
  return out;
}

// The PostScript name (name ID 6), Windows or Macintosh record; empty when absent.
QString postScriptName(const QByteArray& name) {
  const int count = u16(name, 2);
  const int strings = u16(name, 4);
  QString mac;
  for (int i = 0; i < count; ++i) {
    const qsizetype r = 6 + 12 * i;
    if (u16(name, r + 6) != 6) continue;
    const int platform = u16(name, r);
    const int length = u16(name, r + 8);
    const qsizetype at = strings + u16(name, r + 10);
    if (at + length > name.size()) continue;
    if (platform == 3 || platform == 0) {
      QString s;
      for (int k = 0; k + 1 < length; k += 2) s += QChar(u16(name, at + k));
      if (!s.isEmpty()) return s;
    } else if (platform == 1 && mac.isEmpty()) {
      mac = QString::fromLatin1(name.mid(at, length));
    }
  }
  return mac;
}

// A PDF name may hold any printable ASCII except blanks and delimiters.
QString safeName(const QString& s) {
  QString out;
  for (QChar c : s) {
    const char16_t u = c.unicode();
    if (u > 32 && u < 127 && !QStringLiteral("()<>[]{}/%#").contains(c)) out += c;
  }
  return out;
}

QByteArray identity(const QRawFont& font, const QByteArray& head) {
  QByteArray key = font.familyName().toUtf8() + '\n' + font.styleName().toUtf8() + '\n' +
                   QByteArray::number(font.weight()) + '\n' + QByteArray::number(font.style()) + '\n';
  return key + head;
}

hb_blob_t* blobOf(const QByteArray& bytes) {
  // The blob refers to the bytes; the Source keeps them alive as long as the face.
  return hb_blob_create(bytes.constData(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY,
                        nullptr, nullptr);
}

}  // namespace

struct PdfFace::Source {
  QByteArray file;  // the OpenType file of the kept tables
  hb_face_t* face = nullptr;
  // Preparing a face for subsetting costs as much as a few subsets: worth it from the second
  // subset on (a batch), not for the one subset of a single document.
  bool prepared = false;
  int subsets = 0;
  // One subset at a time: the data the subsetter prepared fills caches of its own (the
  // cmap's) that nothing guards, and a face may be shared by engines on several threads.
  std::mutex subsetting;
  ~Source() {
    if (face) hb_face_destroy(face);
  }
};

double PdfFace::width(std::uint32_t glyph) const {
  if (advances.empty()) return 0;
  const std::uint16_t a = glyph < advances.size() ? advances[glyph] : advances.back();
  return a * 1000.0 / unitsPerEm;
}

PdfFaceStore::PdfFaceStore() = default;
PdfFaceStore::~PdfFaceStore() = default;

std::size_t PdfFaceStore::size() const {
  std::lock_guard lock(mutex_);
  return faces_.size();
}

PdfFontCache::PdfFontCache(std::shared_ptr<PdfFaceStore> faces)
    : faces_(faces ? std::move(faces) : std::make_shared<PdfFaceStore>()) {}
PdfFontCache::~PdfFontCache() = default;

const PdfFace* PdfFontCache::face(const QRawFont& font) {
  auto seen = byRawFont_.constFind(font);
  if (seen != byRawFont_.constEnd()) return *seen;
  // Raw fonts keep their font engines alive: forget them now and then.
  if (byRawFont_.size() > 256) byRawFont_.clear();
  return *byRawFont_.insert(font, faces_->face(font));
}

const PdfFace* PdfFaceStore::face(const QRawFont& font) {
  // Qt's last resort for characters no installed font has draws boxes from no font file at
  // all: it has no tables, and asking it for names or styles crashes.
  const QByteArray head = font.isValid() ? font.fontTable("head") : QByteArray();
  if (head.size() < 54) return nullptr;
  const QByteArray key = identity(font, head);
  // Held while a new face is read: the same face asked for by two threads is read once.
  std::lock_guard lock(mutex_);
  auto known = byIdentity_.constFind(key);
  if (known != byIdentity_.constEnd()) return *known;

  // Each table is read from the font once: the outlines are most of the font's bytes.
  std::map<std::string, QByteArray> read{{"head", head}};
  const auto table = [&](const char* tag) -> const QByteArray& {
    auto it = read.find(tag);
    if (it == read.end()) it = read.emplace(tag, font.fontTable(tag)).first;
    return it->second;
  };
  PdfFace* result = nullptr;
  const bool truetype = !table("glyf").isEmpty() && !table("loca").isEmpty();
  const bool cff = !truetype && !table("CFF ").isEmpty();
  if (truetype || cff) {
    std::vector<std::pair<QByteArray, QByteArray>> tables;
    const auto take = [&](const auto& tags) {
      for (const char* tag : tags)
        if (!table(tag).isEmpty()) tables.emplace_back(QByteArray(tag), table(tag));
    };
    if (truetype) take(kTrueTypeTables);
    else take(kCffTables);

    PdfFace f;
    f.cff = cff;
    const QByteArray& hhea = table("hhea");
    const QByteArray& hmtx = table("hmtx");
    const QByteArray& maxp = table("maxp");
    const QByteArray& os2 = table("OS/2");
    const QByteArray& post = table("post");
    f.unitsPerEm = std::max<int>(16, u16(head, 18));
    f.bbox[0] = s16(head, 36);
    f.bbox[1] = s16(head, 38);
    f.bbox[2] = s16(head, 40);
    f.bbox[3] = s16(head, 42);
    const std::uint16_t macStyle = u16(head, 44);
    f.ascent = s16(hhea, 4);
    f.descent = s16(hhea, 6);
    f.capHeight = os2.size() >= 90 && u16(os2, 0) >= 2 ? s16(os2, 88) : f.ascent;
    f.italicAngle = static_cast<std::int32_t>(u32(post, 4)) / 65536.0;
    f.fixedPitch = u32(post, 12) != 0;
    f.bold = (macStyle & 1) || (os2.size() >= 6 && u16(os2, 4) >= 600);
    f.italic = (macStyle & 2) || f.italicAngle != 0;
    const int glyphCount = u16(maxp, 4);
    const int metrics = std::min<int>(u16(hhea, 34), static_cast<int>(hmtx.size() / 4));
    f.advances.resize(std::max(glyphCount, metrics));
    for (int i = 0; i < static_cast<int>(f.advances.size()); ++i)
      f.advances[i] = i < metrics ? u16(hmtx, 4 * i) : (metrics > 0 ? u16(hmtx, 4 * (metrics - 1)) : 0);
    f.postScriptName = safeName(postScriptName(table("name")));
    if (f.postScriptName.isEmpty())
      f.postScriptName = safeName(font.familyName() + '-' + font.styleName());
    if (f.postScriptName.isEmpty()) f.postScriptName = QStringLiteral("Font");

    auto source = std::make_shared<PdfFace::Source>();
    source->file = buildSfnt(truetype ? 0x00010000u : 0x4F54544Fu /* OTTO */, tables);
    hb_blob_t* blob = blobOf(source->file);
    source->face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    if (source->face && hb_face_get_glyph_count(source->face) > 0) {
      f.source = std::move(source);
      faces_.push_back(std::move(f));
      result = &faces_.back();
    }
  }
  byIdentity_.insert(key, result);
  return result;
}

QByteArray PdfFontCache::packed(const QByteArray& raw, int level) {
  for (auto it = packed_.begin(); it != packed_.end(); ++it) {
    if (it->level != level || it->raw != raw) continue;
    packed_.splice(packed_.begin(), packed_, it);
    return it->packed;
  }
  packed_.push_front(Packed{raw, level, pdfDeflate(raw, level)});
  if (packed_.size() > 16) packed_.pop_back();
  return packed_.front().packed;
}

bool PdfFontCache::subset(const PdfFace& face, const std::vector<std::uint32_t>& glyphs, PdfSubset& out) {
  if (!face.source) return false;
  for (auto it = subsets_.begin(); it != subsets_.end(); ++it) {
    if (it->face != &face || it->glyphs != glyphs) continue;
    subsets_.splice(subsets_.begin(), subsets_, it);
    out = it->subset;
    return true;
  }
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (!input) return false;
  hb_set_t* set = hb_subset_input_glyph_set(input);
  hb_set_add(set, 0);
  for (std::uint32_t g : glyphs) hb_set_add(set, g);
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_NO_HINTING);
  std::lock_guard lock(face.source->subsetting);
  if (!face.source->face) {
    hb_subset_input_destroy(input);
    return false;
  }
  if (!face.source->prepared && ++face.source->subsets == 2) {
    if (hb_face_t* prepared = hb_subset_preprocess(face.source->face); prepared && prepared != hb_face_get_empty()) {
      hb_face_destroy(face.source->face);
      face.source->face = prepared;
    }
    face.source->prepared = true;
  }
  hb_subset_plan_t* plan = hb_subset_plan_create_or_fail(face.source->face, input);
  hb_subset_input_destroy(input);
  if (!plan) return false;
  bool ok = false;
  const hb_map_t* map = hb_subset_plan_old_to_new_glyph_mapping(plan);
  out.glyphs.clear();
  for (std::uint32_t g : glyphs) {
    const hb_codepoint_t to = hb_map_get(map, g);
    if (to != HB_MAP_VALUE_INVALID) out.glyphs.emplace(g, to);
  }
  if (hb_face_t* cut = hb_subset_plan_execute_or_fail(plan)) {
    hb_blob_t* blob = hb_face_reference_blob(cut);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    if (data && length > 0) {
      out.program = QByteArray(data, length);
      out.packed = pdfDeflate(out.program, 6);
      ok = true;
    }
    hb_blob_destroy(blob);
    hb_face_destroy(cut);
  }
  hb_subset_plan_destroy(plan);
  if (ok) {
    constexpr std::size_t kKept = 16;
    subsets_.push_front(CutSubset{&face, glyphs, out});
    if (subsets_.size() > kKept) subsets_.pop_back();
  }
  return ok;
}

}  // namespace tz::engine
