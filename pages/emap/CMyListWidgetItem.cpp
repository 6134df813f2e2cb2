/*
 * Builds a list item from an icon and text; its element and picture start empty.
 */
#include "pages/emap/CMyListWidgetItem.h"

CMyListWidgetItem::CMyListWidgetItem(const QIcon &icon, const QString &text) : QListWidgetItem(icon, text)
{
}
