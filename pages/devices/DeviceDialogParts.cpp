/*
 * Builds the small pieces the device dialogs share: a borderless inner form, an OK and Cancel row,
 * a file path field with its browse button, centred table cells and the choice of a LAN adapter.
 * Each builder returns its main widget, layout or item and hands any other new widgets back
 * through its pointer-to-pointer arguments. Whatever parent or layout the caller puts them in then
 * owns them.
 */
#include "pages/devices/DeviceDialogParts.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "msg/AlarmMsgFields.h"
#include "msg/LogicMsgIds.h"
#include "platform/os/OsText.h"
#include "widgets/ComboRows.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidgetItem>
#include <QVBoxLayout>

namespace DeviceDialogParts {

QDialog *InnerForm(const QString &name, int width, int height, QWidget **central)
{
    // No parent is given here: it belongs to nothing until the caller adds it to its title dialog.
    auto *inner = new QDialog(nullptr, Qt::WindowFlags());
    inner->setObjectName(name);
    inner->resize(width, height);
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *outer = new QVBoxLayout(inner);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    *central = new QWidget;
    (*central)->setObjectName(QStringLiteral("centralWidget"));
    outer->addWidget(*central);
    return inner;
}

QHBoxLayout *OkCancelRow(const char *okKey, QPushButton **ok, QPushButton **cancel)
{
    const CInitLanguage *language = CInitLanguage::GetInstance();
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    *ok = new QPushButton(language->translate(QString::fromUtf8(okKey)));
    (*ok)->setObjectName(QStringLiteral("btnOk"));
    *cancel = new QPushButton(language->translate(QStringLiteral("Device.Cancel")));
    (*cancel)->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *button : {*ok, *cancel}) {
        button->setFixedSize(75, 23);
        row->addWidget(button);
    }
    return row;
}

QLineEdit *PathField(QWidget *parent, QPushButton **browse)
{
    auto *path = new QLineEdit(parent);
    path->setObjectName(QStringLiteral("lineLocalPath"));
    path->setGeometry(100, 50, 261, 28);
    // Typed or chosen with the browse button.
    path->setFocusPolicy(Qt::StrongFocus);
    // The field spans x 100 to 361 and the 26-pixel button 333 to 359, so the 26-pixel right
    // margin keeps typed text from running under the button.
    path->setTextMargins(0, 0, 26, 0);
    *browse = new QPushButton(parent);
    (*browse)->setObjectName(QStringLiteral("butFile"));
    (*browse)->setGeometry(333, 51, 26, 26);
    // One path serves both as the button's icon and as its border image.
    const QString icon = CAppContext::GetInstance()->m_strResourceDir + QStringLiteral("/Dialog/file.png");
    (*browse)->setIcon(QIcon(icon));
    (*browse)->setStyleSheet(QStringLiteral("border-image: url(") + icon
                             + QStringLiteral(");border: 0px solid;padding:0px"));
    return path;
}

QTableWidgetItem *Centred(QTableWidgetItem *item)
{
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return item;
}
void SelectLanAdapter(QComboBox *models, int from)
{
    // Walks from `from` to the last row and stops at the first whose value is not 0.
    for (int row = from; row < models->count(); ++row)
        if (ComboRowValue(models, row) != 0) {
            models->setCurrentIndex(row);
            return;
        }
    // No such row: row `from` is made current if it exists, else nothing is (-1). For example,
    // `from` 2 in a combo of 2 rows gives -1.
    models->setCurrentIndex(from < models->count() ? from : -1);
}

} // namespace DeviceDialogParts
