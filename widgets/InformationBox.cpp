/*
 * Shows a modal CInformation on the stack and returns its exec result; Show, Ask and Tell differ
 * only in adding the Cancel button or the done mark.
 */
#include "widgets/InformationBox.h"

#include "widgets/CInformation.h"

namespace InformationBox {

namespace {
int Run(const QString &text, bool cancel, bool done = false)
{
    CInformation box;
    box.setModal(true);
    box.setText(text);
    if (cancel)
        box.showCancelButton();
    if (done)
        box.showDone();
    return box.exec();
}
} // namespace

int Show(const QString &text)
{
    return Run(text, false);
}

int Ask(const QString &text)
{
    return Run(text, true);
}

int Tell(const QString &text)
{
    return Run(text, false, true);
}

} // namespace InformationBox
