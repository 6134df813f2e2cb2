#include "model/XmlFileWriter.h"

#include "model/XmlStepPrinter.h"

#include <QSaveFile>
#include <climits>

bool XmlFileWriter::Write(const QString &path, const QByteArray &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The stores hold enciphered passwords and the operator's set-up: the owner's alone.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    // The write may only fill Qt's buffer; a disk that cannot take the rest fails the flush,
    // which commit() would not report, and the half-written file would replace the old one.
    if (file.write(text) != text.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QByteArray XmlFileWriter::Render(const TiXmlDocument &doc, const char *indent)
{
    XmlStepPrinter printer(doc, indent);
    printer.Print(INT_MAX);
    return printer.Text();
}
