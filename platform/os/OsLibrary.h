#pragma once

#include <string>

// Loading shared libraries by name. A library listed as "X.dll" is looked for as "libX.so",
// then "X.so", in the same folder, so lists written for the other platform keep their form.
namespace OsLibrary {

// Candidate file paths, in the order they are tried.
std::string CandidateNames(const std::string &path, std::string *second);
// The first candidate that is a regular file; empty when none is.
std::string FindFile(const std::string &path);

// Null when no candidate loads; LastError() then tells why. Libraries stay loaded.
void *Load(const std::string &path);
// Null when the library lacks the name (or the handle is null).
void *Symbol(void *handle, const char *name);
std::string LastError();

} // namespace OsLibrary
