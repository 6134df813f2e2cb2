#include "model/XmlFileWriter.h"

#include "model/XmlFileReader.h"
#include "model/XmlStepPrinter.h"

#include <QSaveFile>
#include <atomic>
#include <climits>

namespace {
std::atomic<XmlFileWriter::WriteProbe> s_probe{nullptr};
std::atomic<void *> s_probeContext{nullptr};

XmlFileWriter::Result write(const QString &path, const QByteArray &text)
{
    if (!XmlFileReader::WithinBounds(text))
        return XmlFileWriter::TOO_LARGE;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return XmlFileWriter::NOT_WRITTEN;
    // The stores hold enciphered passwords and the operator's set-up: the owner's alone.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return XmlFileWriter::NOT_WRITTEN;
    }
    // The write may only fill Qt's buffer; a disk that cannot take the rest fails the flush,
    // which commit() would not report, and the half-written file would replace the old one.
    if (file.write(text) != text.size() || !file.flush()) {
        file.cancelWriting();
        return XmlFileWriter::NOT_WRITTEN;
    }
    return file.commit() ? XmlFileWriter::WRITTEN : XmlFileWriter::NOT_WRITTEN;
}
} // namespace

void XmlFileWriter::SetWriteProbe(WriteProbe probe, void *context)
{
    s_probeContext.store(context);
    s_probe.store(probe);
}

bool XmlFileWriter::Write(const QString &path, const QByteArray &text, Result *why)
{
    if (WriteProbe probe = s_probe.load())
        probe(path, s_probeContext.load());
    const Result result = write(path, text);
    if (why)
        *why = result;
    if (result == TOO_LARGE && text.size() > XmlFileReader::SizeBound())
        qWarning("%s is not written: %lld bytes, more than the %lld the program reads back", qUtf8Printable(path),
                 static_cast<long long>(text.size()), static_cast<long long>(XmlFileReader::SizeBound()));
    else if (result == TOO_LARGE)
        qWarning("%s is not written: nested or attributed beyond what the program reads back", qUtf8Printable(path));
    return result == WRITTEN;
}

QByteArray XmlFileWriter::Render(const TiXmlDocument &doc, const char *indent)
{
    XmlStepPrinter printer(doc, indent);
    printer.Print(INT_MAX);
    return printer.Text();
}
