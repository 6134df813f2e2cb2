/*
 * Copies the headers and cell texts of a QTableWidget into plain string lists, then writes those
 * lists as an XML file through TinyXML and XmlFileWriter. Snapshot is the only member that touches
 * the widget. Save works only on the copied lists, so it can run after the table has changed or on
 * another thread. AttributeName turns each header into a valid XML name, and Save uses those names
 * for the attributes of every row.
 */
#include "pages/settings/LogExportTable.h"

#include "model/XmlFileWriter.h"

#include <QTableWidget>
#include <tinyxml.h>

namespace {
// A name may start only with a letter or "_". QChar::isLetter accepts Unicode letters, so
// non-Latin headers keep their letters.
bool NameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// After the first character, digits, "-" and "." are also allowed. ":" is not, so a header
// containing it never yields a namespaced name.
bool NameChar(QChar c)
{
    return NameStart(c) || c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.');
}
} // namespace

LogExportTable LogExportTable::Snapshot(const QTableWidget *table)
{
    LogExportTable out;
    for (int c = 0; c < table->columnCount(); ++c) {
        const QTableWidgetItem *header = table->horizontalHeaderItem(c);
        // A column with no header item gets an empty text, which AttributeName later turns into
        // "_".
        out.headers << (header ? header->text() : QString());
    }
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem *item = table->item(r, c);
            // A missing item counts as an empty cell, so every row holds exactly columnCount
            // texts.
            cells << (item ? item->text() : QString());
        }
        out.rows << cells;
    }
    return out;
}

QString LogExportTable::AttributeName(const QString &header)
{
    QString name;
    // Each character is replaced one for one, so the length never changes. For example, "2nd Run"
    // becomes "2nd_Run", and because '2' cannot start a name, it then becomes "_2nd_Run".
    for (QChar c : header)
        name += NameChar(c) ? c : QLatin1Char('_');
    // Names beginning with "xml" in any case are reserved.
    if (name.isEmpty() || !NameStart(name.at(0)) || name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        name.prepend(QLatin1Char('_'));
    return name;
}

bool LogExportTable::Save(const QString &path) const
{
    TiXmlDocument doc;
    // TinyXML owns the nodes linked into the document, so none of these new objects is deleted
    // here.
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto *root = new TiXmlElement("Loginfo");
    QList<QByteArray> names;
    for (const QString &header : headers)
        names << AttributeName(header).toUtf8();
    for (const QStringList &cells : rows) {
        auto *row = new TiXmlElement("loginfo");
        for (int c = 0; c < names.size() && c < cells.size(); ++c) {
            // Two headers of one text would give one attribute twice: the later ones get a number.
            QByteArray name = names.at(c);
            // The loop keeps counting until it finds a free name. Headers "A", "A", "A" become
            // "A", "A_2" and "A_3". A header that is literally "A_2" also gets pushed on to the
            // next free number.
            for (int n = 2; row->Attribute(name.constData()); ++n)
                name = names.at(c) + '_' + QByteArray::number(n);
            row->SetAttribute(name.constData(), cells.at(c).toUtf8().constData());
        }
        root->LinkEndChild(row);
    }
    doc.LinkEndChild(root);
    return XmlFileWriter::Write(path, XmlFileWriter::Render(doc));
}
