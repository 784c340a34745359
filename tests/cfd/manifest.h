/*
 * Reads a JSON manifest by recursive descent over a string_view, which must outlive the reader.
 * Lee expects a top-level array of objects, Objeto reads one object's keys, Cadena reads a quoted
 * string with its escapes, and Mira and Espera skip whitespace and check the next byte. All of
 * them share the cursor i_, which only moves forward. Any unexpected byte throws
 * std::runtime_error giving its byte offset.
 */
#pragma once
// Reads the corpus's MANIFEST.json: a list of objects whose values are texts or lists of
// texts (other values are skipped).  Just enough JSON for that file.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "util/utf.h"

struct EntradaManifiesto {
  std::map<std::string, std::string> textos;
  std::map<std::string, std::vector<std::string>> listas;
  // An absent key gives empty text, so use Tiene to tell it from an empty value; Tiene looks only
  // at textos, not at listas.
  std::string Texto(const std::string& k) const {
    auto it = textos.find(k);
    return it == textos.end() ? std::string() : it->second;
  }
  bool Tiene(const std::string& k) const { return textos.count(k) != 0; }
};

class LectorManifiesto {
 public:
  explicit LectorManifiesto(std::string_view t) : t_(t) {}

  std::vector<EntradaManifiesto> Lee() {
    std::vector<EntradaManifiesto> out;
    Espera('[');
    // An empty array returns after consuming its ']'.
    if (Mira() == ']') return ++i_, out;
    for (;;) {
      out.push_back(Objeto());
      // A trailing comma, as in [{},], fails because Objeto then expects '{'.
      if (Mira() == ',') { ++i_; continue; }
      Espera(']');
      return out;
    }
  }

 private:
  EntradaManifiesto Objeto() {
    EntradaManifiesto e;
    Espera('{');
    if (Mira() == '}') return ++i_, e;
    for (;;) {
      const std::string clave = Cadena();
      Espera(':');
      const char c = Mira();
      if (c == '"') {
        e.textos[clave] = Cadena();
      } else if (c == '[') {
        ++i_;
        // A repeated list key appends to the same list, while a repeated text key keeps only its
        // last value.
        auto& lista = e.listas[clave];
        if (Mira() == ']') ++i_;
        else for (;;) {
          lista.push_back(Cadena());
          if (Mira() == ',') { ++i_; continue; }
          Espera(']');
          break;
        }
      } else {
        while (i_ < t_.size() && t_[i_] != ',' && t_[i_] != '}') ++i_;  // number, true, false, null
      }
      if (Mira() == ',') { ++i_; continue; }
      Espera('}');
      return e;
    }
  }

  std::string Cadena() {
    Espera('"');
    std::string out;
    while (i_ < t_.size() && t_[i_] != '"') {
      char c = t_[i_++];
      if (c != '\\') { out += c; continue; }
      if (i_ >= t_.size()) break;
      c = t_[i_++];
      switch (c) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          std::u16string u;
          u += static_cast<char16_t>(std::stoi(std::string(t_.substr(i_, 4)), nullptr, 16));
          i_ += 4;
          if (u[0] >= 0xD800 && u[0] < 0xDC00 && t_.substr(i_, 2) == "\\u") {
            u += static_cast<char16_t>(std::stoi(std::string(t_.substr(i_ + 2, 4)), nullptr, 16));
            i_ += 6;
          }
          out += tz::toUtf8(u);
          break;
        }
        default: out += c;  // \" \\ \/
      }
    }
    Espera('"');
    return out;
  }

  char Mira() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
    // At the end of the text '\0' is returned, which matches no expected character, so Espera
    // reports the end as an error at byte t_.size().
    return i_ < t_.size() ? t_[i_] : '\0';
  }
  void Espera(char c) {
    if (Mira() != c) throw std::runtime_error(std::string("MANIFEST.json: expected '") + c + "' at byte " + std::to_string(i_));
    ++i_;
  }

  std::string_view t_;
  std::size_t i_ = 0;
};
