#pragma once

#include <QListWidgetItem>

class TiXmlElement;

// One picture of the editor's picture list; its "IMG" element belongs to the editor's document.
class CMyListWidgetItem : public QListWidgetItem
{
public:
    CMyListWidgetItem(const QIcon &icon, const QString &text);

    TiXmlElement *m_pImageElement = nullptr;
};
