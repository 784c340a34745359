#pragma once
// Pictures read from files the user names (the logo, a template's own pictures).
#include <QImage>

#include <cstddef>
#include <string>

namespace tz::engine {

// Larger picture files are refused unread: a logo is a few hundred kilobytes.
inline constexpr std::size_t kMaxPictureBytes = 64u * 1024u * 1024u;

// The picture in `path`: a regular file of at most kMaxPictureBytes that an image plug-in
// decodes.  A null image otherwise, with `why` saying what is wrong (without the file's
// name); what the decoders say meanwhile (libpng's complaints) becomes part of `why`
// instead of lines of their own on standard error.
QImage readPictureFile(const std::string& path, std::string& why);

}  // namespace tz::engine
