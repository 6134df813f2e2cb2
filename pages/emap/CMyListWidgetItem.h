#pragma once

#include <QListWidgetItem>
#include <memory>

class CMapPicture;
class TiXmlElement;

// One picture of the editor's picture list; its "IMG" element belongs to the editor's document.
class CMyListWidgetItem : public QListWidgetItem
{
public:
    CMyListWidgetItem(const QIcon &icon, const QString &text);

    TiXmlElement *m_pImageElement = nullptr;
    // Held until its pixels give the icon.
    std::shared_ptr<CMapPicture> m_picture;
};
