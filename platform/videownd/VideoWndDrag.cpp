/*
 * Encodes and decodes drag payloads. A window drag carries the grid's address and the window index
 * as Latin-1 text, and the drop checks it against the receiving grid. A tree drag is recognised by
 * its format and read through a replaceable function pointer.
 */
#include "platform/videownd/VideoWndDrag.h"

#include <QMimeData>
#include <QTreeWidget>

namespace VideoWndDrag {
const char *const kWindowFormat = "application/x-korvel-video-window";
const char *const kTreeItemFormat = "mydata";

namespace {
QTreeWidgetItem *currentItemOfSource(const QMimeData *, QObject *source)
{
    auto *tree = qobject_cast<QTreeWidget *>(source);
    return tree ? tree->currentItem() : nullptr;
}

TreeItemReader g_reader = currentItemOfSource;
}

QMimeData *WindowPayload(const void *grid, int index)
{
    auto *data = new QMimeData;
    const QString text = QStringLiteral("%1:%2").arg(reinterpret_cast<quintptr>(grid)).arg(index);
    data->setData(QString::fromLatin1(kWindowFormat), text.toLatin1());
    return data;
}

int WindowOf(const QMimeData *data, const void *grid)
{
    if (!data || !data->hasFormat(QString::fromLatin1(kWindowFormat)))
        return -1;
    const QList<QByteArray> parts = data->data(QString::fromLatin1(kWindowFormat)).split(':');
    bool okGrid = false, okIndex = false;
    // A payload from another grid, or with an address that does not parse, yields -1, so a window
    // index is returned only to the grid it came from.
    if (parts.size() != 2 || parts[0].toULongLong(&okGrid) != reinterpret_cast<quintptr>(grid) || !okGrid)
        return -1;
    const int index = parts[1].toInt(&okIndex);
    return okIndex && index >= 0 ? index : -1;
}

bool IsTreeItem(const QMimeData *data)
{
    return data && data->hasFormat(QString::fromLatin1(kTreeItemFormat));
}

void SetTreeItemReader(TreeItemReader reader)
{
    // A null reader restores the default.
    g_reader = reader ? reader : currentItemOfSource;
}

QTreeWidgetItem *ReadTreeItem(const QMimeData *data, QObject *source)
{
    return IsTreeItem(data) ? g_reader(data, source) : nullptr;
}
}
