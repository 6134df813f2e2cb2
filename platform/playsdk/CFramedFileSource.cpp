/*
 * Reads a file of framed stream data by pushing 64 KiB chunks into a stream framer until it yields
 * a whole frame. Position is tracked as a fraction of the file's bytes.
 */
#include "platform/playsdk/CFramedFileSource.h"

#include <cstring>

CFramedFileSource::~CFramedFileSource()
{
    if (m_file)
        fclose(m_file);
}

bool CFramedFileSource::Recognise(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    uint8_t head[4] = {};
    // The file must begin with 00 00 01 and one of three header marks.
    const bool ok = fread(head, 1, 4, f) == 4 && head[0] == 0 && head[1] == 0 && head[2] == 1
        && (head[3] == 0xFD || head[3] == 0xFC || head[3] == 0xF0);
    fclose(f);
    return ok;
}

bool CFramedFileSource::Open(const std::string &path)
{
    m_file = fopen(path.c_str(), "rb");
    if (!m_file)
        return false;
    fseeko(m_file, 0, SEEK_END);
    m_size = ftello(m_file);
    fseeko(m_file, 0, SEEK_SET);
    // An empty file, or one whose size cannot be read, fails.
    return m_size > 0;
}

bool CFramedFileSource::Read(PlayFrame &frame)
{
    uint8_t chunk[65536];
    while (!m_framer.Next(frame)) {
        const size_t n = fread(chunk, 1, sizeof chunk, m_file);
        if (n == 0)
            return false;
        m_framer.Push(chunk, n);
    }
    // Bytes still buffered in the framer are not counted, so the position covers only frames
    // handed out.
    m_consumed = ftello(m_file) - int64_t(m_framer.Pending());
    return true;
}

bool CFramedFileSource::Seek(double fraction)
{
    if (fraction < 0 || fraction > 1)
        return false;
    // The framer finds the next header after the jump; the port waits for a key frame.
    const int64_t offset = int64_t(fraction * double(m_size));
    if (fseeko(m_file, offset, SEEK_SET) != 0)
        return false;
    // Clears the framer so that bytes from before the jump do not join the new data.
    m_framer.Reset();
    m_consumed = offset;
    return true;
}

// The time is ignored: position here is by bytes.
double CFramedFileSource::Position(int64_t) const
{
    return m_size > 0 ? double(m_consumed) / double(m_size) : 0.0;
}
