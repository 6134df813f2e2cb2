#include "widgets/InformationBox.h"

#include "widgets/CInformation.h"

namespace InformationBox {

int Show(const QString &text)
{
    CInformation box;
    box.resize(325, 169);
    box.setModal(true);
    box.setText(text);
    return box.exec();
}

} // namespace InformationBox
