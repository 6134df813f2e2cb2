#pragma once

#include <QTableWidgetItem>

// A table item that sorts IPv4 address texts by their numeric value; texts that are not addresses
// (host names, cloud ids) sort before every address and by their text among themselves.
class CIPTableWidgetItem : public QTableWidgetItem
{
public:
    explicit CIPTableWidgetItem(const QString &text);
    ~CIPTableWidgetItem() override;

    bool operator<(const QTableWidgetItem &other) const override;

    // The address as a number, -1 when the text is not a dotted address of at most four parts of
    // 0 to 255 (missing or empty parts read as 0, so "10.1" is 10.1.0.0).
    static qint64 AddressKey(const QString &text);
};
