#pragma once

#include <QMimeData>

class TiXmlElement;

// The payload of a picture dragged from the editor's picture list: format "mydata", no text.
class CPictureMimeData : public QMimeData
{
    Q_OBJECT
public:
    explicit CPictureMimeData(TiXmlElement *picture);

    TiXmlElement *picture() const { return m_picture; }
    bool hasFormat(const QString &mimeType) const override;
    QStringList formats() const override;

private:
    TiXmlElement *m_picture;
};
