#include "util/texto.h"

#include <array>
#include <cstdint>
#include <vector>

#include "util/utf.h"

namespace tz {
namespace {

// Recognises `pattern` in a stream of bytes, one byte at a time, so that the text
// already written can be rescanned from any earlier state (the states are remembered
// per written byte).  A full transition table makes every step O(1); for very long
// patterns, where that table would be large, the prefix function is used instead.
class Matcher {
 public:
  explicit Matcher(std::string_view pattern) : pattern_(pattern) {
    classOf_.fill(0);
    std::uint32_t classes = 1;  // class 0: bytes that do not occur in the pattern
    for (const char ch : pattern) {
      auto& cls = classOf_[static_cast<unsigned char>(ch)];
      if (cls == 0) cls = static_cast<std::uint16_t>(classes++);
    }
    classes_ = classes;
    const std::size_t m = pattern.size();
    if (m * classes_ <= kMaxTable) {
      table_.assign(m * classes_, 0);
      table_[classOf(pattern[0])] = 1;
      std::uint32_t restart = 0;
      for (std::size_t j = 1; j < m; ++j) {
        for (std::uint32_t c = 0; c < classes_; ++c) table_[j * classes_ + c] = table_[restart * classes_ + c];
        table_[j * classes_ + classOf(pattern[j])] = static_cast<std::uint32_t>(j + 1);
        restart = table_[restart * classes_ + classOf(pattern[j])];
      }
    } else {
      prefix_.assign(m, 0);
      for (std::size_t i = 1, k = 0; i < m; ++i) {
        while (k > 0 && pattern[i] != pattern[k]) k = prefix_[k - 1];
        if (pattern[i] == pattern[k]) ++k;
        prefix_[i] = static_cast<std::uint32_t>(k);
      }
    }
  }

  std::uint32_t length() const { return static_cast<std::uint32_t>(pattern_.size()); }

  // State after reading `ch` in state `q` (q < length()); length() means a match.
  std::uint32_t next(std::uint32_t q, char ch) const {
    if (!table_.empty()) return table_[q * classes_ + classOf(ch)];
    while (q > 0 && pattern_[q] != ch) q = prefix_[q - 1];
    return pattern_[q] == ch ? q + 1 : q;
  }

 private:
  static constexpr std::size_t kMaxTable = std::size_t{1} << 22;

  std::uint32_t classOf(char ch) const { return classOf_[static_cast<unsigned char>(ch)]; }

  std::string_view pattern_;
  std::array<std::uint16_t, 256> classOf_{};
  std::uint32_t classes_ = 1;
  std::vector<std::uint32_t> table_;
  std::vector<std::uint32_t> prefix_;
};

std::string replaceOnePass(std::string_view replacement, std::string_view searched,
                           std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (auto at = text.find(searched); at != std::string_view::npos; at = text.find(searched, from)) {
    out.append(text, from, at - from);
    out.append(replacement);
    from = at + searched.size();
  }
  out.append(text, from, std::string_view::npos);
  return out;
}

}  // namespace

std::string TextoDespuesDe(std::string_view marker, std::string_view text) {
  if (marker.empty()) return {};
  const auto at = text.find(marker);
  if (at == std::string_view::npos) return {};
  return std::string(text.substr(at + marker.size()));
}

std::string TextoAntesDe(std::string_view marker, std::string_view text) {
  if (marker.empty()) return {};
  const auto at = text.find(marker);
  if (at == std::string_view::npos) return {};
  return std::string(text.substr(0, at));
}

std::string TextoEntre(std::string_view start, std::string_view end, std::string_view text) {
  return TextoAntesDe(end, TextoDespuesDe(start, text));
}

std::string ContenidoEtiqueta(std::string_view tag, std::string_view text) {
  std::string open(1, '<');
  open.append(tag).append(1, '>');
  std::string close("</");
  close.append(tag).append(1, '>');
  return TextoEntre(open, close, text);
}

std::string RellenaDerecha(std::string_view text, int width) {
  if (width <= 0) return {};
  std::u16string units = toUtf16(text);
  const auto w = static_cast<std::size_t>(width);
  if (units.size() > w) {
    units.resize(w);
    // Half a surrogate pair would be no character at all.
    if (units.back() >= 0xD800 && units.back() <= 0xDBFF) units.back() = u' ';
  } else {
    units.append(w - units.size(), u' ');
  }
  return toUtf8(units);
}

std::string ReemplazaTodo(std::string_view replacement, std::string_view searched,
                          std::string_view text) {
  if (searched.empty()) return std::string(text);
  if (replacement.find(searched) != std::string_view::npos)
    return replaceOnePass(replacement, searched, text);

  // Restarting the search from the start after every replacement is what defines the
  // result, but costs quadratic time.  The same result comes from one scan: the text
  // written so far never contains `searched` (every occurrence is replaced as soon as
  // its last byte is written), so the first occurrence of the whole text is always the
  // one ending at the byte just written.  Replacing it means dropping it from the
  // output and feeding the replacement back in ahead of the unread text, where it may
  // complete new occurrences together with what precedes it.
  const Matcher matcher(searched);
  const std::uint32_t m = matcher.length();
  std::string out;
  out.reserve(text.size());
  std::vector<std::uint32_t> states;  // matcher state after each byte of `out`
  states.reserve(text.size());
  struct Pending {
    std::string_view text;
    std::size_t pos;
  };
  std::vector<Pending> pending{{text, 0}};
  std::uint32_t q = 0;
  while (!pending.empty()) {
    auto& top = pending.back();
    if (top.pos == top.text.size()) {
      pending.pop_back();
      continue;
    }
    const char ch = top.text[top.pos++];
    q = matcher.next(q, ch);
    out.push_back(ch);
    states.push_back(q);
    if (q == m) {
      out.resize(out.size() - m);
      states.resize(states.size() - m);
      q = states.empty() ? 0 : states.back();
      if (!replacement.empty()) pending.push_back({replacement, 0});
    }
  }
  return out;
}

}  // namespace tz
