#pragma once
// Reading the files the program is given (documents, templates, pictures, side files),
// which come from outside: only a regular file is read, never a FIFO, a device or a
// folder (reading those can block forever or never end), and never more than a stated
// size.
#include <cstddef>
#include <string>

namespace tz {

// The whole content of the regular file `path`, at most `maxBytes` long.  False, with
// `why` saying what is wrong without naming the file ("file not found", "not a regular
// file (a FIFO)", "the file is 80 MB, more than the 64 MB accepted"), otherwise.
bool LeeArchivoRegular(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& why);

// Are the two paths the same file (the same device and inode, whatever the names, links or
// "./" say)?  False when either does not exist.
bool MismoArchivo(const std::string& a, const std::string& b);

}  // namespace tz
