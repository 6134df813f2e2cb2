#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTableWidget;

// The texts of a result table taken in the GUI thread, so that the export thread never reads the
// widget; and their XML file: root "Loginfo", one "loginfo" element per row, one attribute per
// column named after the header text.
struct LogExportTable
{
    QStringList headers;
    QList<QStringList> rows;

    static LogExportTable Snapshot(const QTableWidget *table);
    // A header text as an XML name: characters a name may not hold become "_", and a name that
    // may not start as it does gets a leading "_". "Device Name" gives "Device_Name".
    static QString AttributeName(const QString &header);
    // Writes the file, replacing one of that name; false when it could not be written.
    bool Save(const QString &path) const;
};
