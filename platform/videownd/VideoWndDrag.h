#pragma once

#include <QString>

class QMimeData;
class QObject;
class QTreeWidgetItem;

// Drag payloads the grid understands: a window of a grid dragged onto another window of the same
// grid, and an item of the program's trees (format "mydata", text the tree's drag tag).
namespace VideoWndDrag {
extern const char *const kWindowFormat;
extern const char *const kTreeItemFormat;

// The payload of a drag of window `index` out of the grid identified by `grid`.
QMimeData *WindowPayload(const void *grid, int index);
// The window index of a payload from `grid`, or -1 (another grid, another payload).
int WindowOf(const QMimeData *data, const void *grid);

bool IsTreeItem(const QMimeData *data);

// How the dragged item is read from a tree payload. The trees' payload class lives above this
// library, so the program may install a reader that knows it; the default takes the current item
// of the tree that started the drag (the trees drag their current item).
using TreeItemReader = QTreeWidgetItem *(*)(const QMimeData *data, QObject *source);
void SetTreeItemReader(TreeItemReader reader);
QTreeWidgetItem *ReadTreeItem(const QMimeData *data, QObject *source);
}
