#pragma once

#include <QString>

class QComboBox;
class QDialog;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTableWidgetItem;
class QWidget;

// Pieces the device management dialogs share.
namespace DeviceDialogParts {
// The ports a device may be reached on.
enum { PORT_MIN = 1, PORT_MAX = 65535 };

// The form's inner dialog (no parent, `width` x `height`) holding a "centralWidget" without
// margins; the caller adds the dialog to its title dialog and lays the central widget out.
QDialog *InnerForm(const QString &name, int width, int height, QWidget **central);
// A row of a spacer and two 75 x 23 buttons, "btnOk" (`okKey`) and "btnCancel".
QHBoxLayout *OkCancelRow(const char *okKey, QPushButton **ok, QPushButton **cancel);
// The path line of a file tab (typed, or filled by the browse button over its right end).
QLineEdit *PathField(QWidget *parent, QPushButton **browse);
// The item with its text centred both ways, as the device tables show their cells.
QTableWidgetItem *Centred(QTableWidgetItem *item);
// Makes the first adapter of `models` (from row `from` on) that reaches devices on a LAN current:
// the cloud adapter (0) finds nothing there.
void SelectLanAdapter(QComboBox *models, int from);
} // namespace DeviceDialogParts
