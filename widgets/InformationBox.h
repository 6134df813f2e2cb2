#pragma once

#include <QString>

// A refusal or failure told to the operator: a modal CInformation without a parent, 325 x 169.
namespace InformationBox {
int Show(const QString &text);
}
