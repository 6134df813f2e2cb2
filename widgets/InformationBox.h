#pragma once

#include <QString>

// A refusal, failure or question told to the operator: a modal CInformation without a parent.
namespace InformationBox {
int Show(const QString &text);
// The same box with its Cancel button: 1 when OK is pressed.
int Ask(const QString &text);
// Something done as asked: the box with a tick instead of the warning.
int Tell(const QString &text);
}
