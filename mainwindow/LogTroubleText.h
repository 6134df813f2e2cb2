#pragma once

#include <QString>

// What the operator is told when the log database cannot take its rows, in the program's language:
// `trouble` one of CProcessInfoDb::Trouble, with the rows and lost count it came with and the
// file's path.
namespace LogTroubleText {
QString Text(int trouble, int rows, int lost, const QString &path);
}
