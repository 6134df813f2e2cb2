#pragma once

#include <QByteArray>
#include <QIODevice>

// A picture's file as its decoder reads it, with only what makes its pixels, so that no decoder
// keeps the rest: a PNG without its ancillary chunks but the transparency (text, compressed a
// thousandfold; colour profiles; private chunks), a JPEG without its comments and application
// segments but JFIF's and Adobe's, which say how its colours are coded (a decoder keeps comments,
// Exif and profiles whole). The pixels come out as from the whole file. What is left out is
// stepped over, not read. Bytes that break the format's framing, and all that follows them, pass
// as they are for the decoder to judge. BMP and XPM readers keep nothing beside the pixels: those
// are read straight from their file (Filters).
// Sequential; reads the source from its position at open(), stepping over by seeking it.
class CPixelDataFilter : public QIODevice
{
    Q_OBJECT
public:
    CPixelDataFilter(QIODevice *source, const QByteArray &format);

    // Whether a picture of that format ("png", "jpeg", ...) has anything to leave out.
    static bool Filters(const QByteArray &format);

    // Starts over at the source's present position.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    enum Step {
        START,
        PNG_CHUNK,    // at a chunk's length
        JPEG_MARKER,  // at a marker, or its fill bytes
        JPEG_ENTROPY, // in a scan's coded data
        REST,         // everything from here passes
    };

    bool advance();
    int buffered(int wanted);
    const uchar *head() const { return reinterpret_cast<const uchar *>(m_in.constData()) + m_inAt; }
    uchar at(int i) const { return head()[i]; }
    void emitHead(int bytes);
    bool skip(qint64 bytes);
    qint64 pass(char *data, qint64 maxSize);

    QIODevice *m_source;
    QByteArray m_format;
    Step m_step = START;
    bool m_failed = false;
    QByteArray m_in; // read ahead of the source: [m_inAt, m_inEnd)
    int m_inAt = 0;
    int m_inEnd = 0;
    QByteArray m_out; // a head taken from m_in, to be given before anything else
    int m_outAt = 0;
    qint64 m_pass = 0; // bytes of the source to give as they are
};
