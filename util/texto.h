#pragma once
// Small text operations used to cut values out of XML text, to pad and to replace.
// Texts are UTF-8; searches are exact and case-sensitive, and "first" means first by
// position.  Widths are counted in UTF-16 code units, as the printed forms count them.
#include <string>
#include <string_view>

namespace tz {

// The text after the first occurrence of `marker`, to the end; empty when the marker
// does not occur (an empty marker never occurs).
std::string TextoDespuesDe(std::string_view marker, std::string_view text);

// The text before the first occurrence of `marker`; empty when it does not occur.
std::string TextoAntesDe(std::string_view marker, std::string_view text);

// The text between the first `start` and the first `end` after it; empty when either
// is missing.
std::string TextoEntre(std::string_view start, std::string_view end, std::string_view text);

// The content of the first element `tag` written as <tag>...</tag>, without attributes
// and without a namespace prefix; empty when there is none.
std::string ContenidoEtiqueta(std::string_view tag, std::string_view text);

// The text cut or padded with blanks on the right to exactly `width` UTF-16 code units
// ("Año" is 3); empty when width is 0 or less.  A character that would be cut in half
// (a surrogate pair at the edge) is replaced by a blank, so the width stays exact and
// the result stays valid text.
std::string RellenaDerecha(std::string_view text, int width);

// Replaces the first occurrence of `searched` by `replacement` and searches again from
// the start, until `searched` no longer occurs: so one blank for two blanks turns any
// run of blanks into one.  Runs in time linear in the text plus the replacements
// written.  An empty `searched` changes nothing.  When `replacement` itself contains
// `searched` that loop could never end; the text then gets a single left-to-right pass.
std::string ReemplazaTodo(std::string_view replacement, std::string_view searched,
                          std::string_view text);

}  // namespace tz
