#pragma once

#include <string>

// Loading shared libraries by name. A library listed as "X.dll" is looked for as "libX.so",
// then "X.so", in the same folder, so lists written for the other platform keep their form.
namespace OsLibrary {

// Candidate file paths, in the order they are tried.
std::string CandidateNames(const std::string &path, std::string *second);

// Null when no candidate loads; LastError() then tells why.
void *Load(const std::string &path);
void *Symbol(void *handle, const char *name);
void Free(void *handle);
std::string LastError();

} // namespace OsLibrary
