#pragma once
// The fonts a PDF embeds: each face the layout shaped with is read once and kept, and every
// document gets a copy cut down to the glyphs it shows (HarfBuzz's subsetter does the
// cutting; it keeps composite glyphs' parts and renumbers the glyphs densely).
#include <QByteArray>
#include <QHash>
#include <QRawFont>
#include <QString>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace tz::engine {

// A face as a PDF font descriptor describes it.
struct PdfFace {
  QString postScriptName;  // safe for a PDF name
  bool cff = false;        // PostScript outlines (OpenType/CFF) rather than TrueType ones
  int unitsPerEm = 1000;
  int bbox[4] = {0, 0, 0, 0};  // font units
  int ascent = 0, descent = 0, capHeight = 0;
  double italicAngle = 0;
  bool fixedPitch = false;
  bool bold = false;       // the face itself is bold (not made bold by the renderer)
  bool italic = false;     // the face itself slants
  std::vector<std::uint16_t> advances;  // per glyph, font units

  // The glyph's advance in thousandths of an em, as a PDF width array gives it.
  double width(std::uint32_t glyph) const;

  struct Source;
  std::shared_ptr<Source> source;  // the tables the subsets are cut from
};

// One document's copy of a face.
struct PdfSubset {
  QByteArray program;  // an OpenType file holding only the glyphs asked for
  QByteArray packed;   // `program` compressed, as the PDF stores it
  std::unordered_map<std::uint32_t, std::uint32_t> glyphs;  // original glyph -> glyph in `program`
};

// The faces read so far, by identity, for every cache that shares them: a face's tables are
// read and prepared once per process however many engines and threads print with it.  Safe
// to use from several threads at a time; a face, once made, never changes or moves.
class PdfFaceStore {
 public:
  PdfFaceStore();
  ~PdfFaceStore();
  PdfFaceStore(const PdfFaceStore&) = delete;
  PdfFaceStore& operator=(const PdfFaceStore&) = delete;

  // The face `font` is drawn with, read from it the first time its identity is seen; null
  // when it cannot be embedded.
  const PdfFace* face(const QRawFont& font);
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::list<PdfFace> faces_;  // stable addresses; a handful of faces per program
  QHash<QByteArray, PdfFace*> byIdentity_;
};

// What one engine's PDFs know of their fonts.  Raw fonts belong to the thread that made
// them, so each cache keeps its own; the faces behind them may come from a store shared
// with other caches.
class PdfFontCache {
 public:
  // `faces` null: a store of its own.
  explicit PdfFontCache(std::shared_ptr<PdfFaceStore> faces = nullptr);
  ~PdfFontCache();
  PdfFontCache(const PdfFontCache&) = delete;
  PdfFontCache& operator=(const PdfFontCache&) = delete;

  // The face a shaped run was drawn with; null when its outlines are neither TrueType nor
  // CFF (a bitmap font), which this writer cannot embed.
  const PdfFace* face(const QRawFont& font);

  // Cuts the face down to `glyphs` (glyph 0 is always kept).  False if the subsetter fails.
  // Documents printed through one template mostly show the same glyphs of their labels'
  // fonts: the last subsets cut are kept and handed out again for the same glyphs.
  bool subset(const PdfFace& face, const std::vector<std::uint32_t>& glyphs, PdfSubset& out);

  std::size_t size() const { return faces_->size(); }

  // `raw` compressed at `level`: a subset's text map comes out the same document after
  // document, and compressing it again each time would cost more than the rest of the font.
  QByteArray packed(const QByteArray& raw, int level);

 private:
  std::shared_ptr<PdfFaceStore> faces_;
  QHash<QRawFont, const PdfFace*> byRawFont_;  // raw fonts seen (one per face and size)
  struct CutSubset {
    const PdfFace* face;
    std::vector<std::uint32_t> glyphs;
    PdfSubset subset;
  };
  std::list<CutSubset> subsets_;  // most recently used first
  struct Packed {
    QByteArray raw;
    int level;
    QByteArray packed;
  };
  std::list<Packed> packed_;  // most recently used first
};

}  // namespace tz::engine
