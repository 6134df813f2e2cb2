#pragma once

#include <QString>

// A refusal or failure told to the operator: a modal CInformation without a parent, 325 x 169.
namespace InformationBox {
int Show(const QString &text);
// The same box with its Cancel button: 1 when OK is pressed.
int Ask(const QString &text);
}
