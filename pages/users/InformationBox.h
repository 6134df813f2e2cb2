#pragma once

#include <QString>

// The refusals and failures of the login screens: a modal CInformation without a parent, 325 x 169.
namespace InformationBox {
int Show(const QString &text);
}
