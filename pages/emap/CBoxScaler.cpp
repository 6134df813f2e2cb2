/*
 * Scales a picture down row by row. Start checks the sizes and prepares the column spans and one
 * set of four sums per output column. AddRow adds each input row into the sums of the output row
 * it falls in. flush writes the means out when the output row changes or the last row arrives.
 * Rows go in after a successful Start, and any beyond the input height are ignored.
 */
#include "pages/emap/CBoxScaler.h"

#include <algorithm>

namespace {

// Where each output column starts in the input row: column x takes [start[x], start[x + 1]).
std::vector<int> spans(int in, int out)
{
    std::vector<int> start(size_t(out) + 1);
    for (int x = 0; x <= out; ++x)
        start[size_t(x)] = int((qint64(x) * in + out - 1) / out);
    return start;
}

} // namespace

bool CBoxScaler::Start(QSize in, QSize out, bool alpha, bool bottomUp)
{
    if (in.isEmpty() || out.isEmpty() || out.width() > in.width() || out.height() > in.height()
        || in.width() > MAX_WIDTH)
        return false;
    // The sums of a pixel's box stay within 32 bits.
    const qint64 box = (qint64(in.width()) / out.width() + 1) * (qint64(in.height()) / out.height() + 1);
    // At most 255 per channel per pixel: a box under 0xffffffff / 256 pixels keeps each quint32
    // sum below 2^32.
    if (box > qint64(0xffffffffU / 256))
        return false;
    QImage picture(out, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (picture.isNull())
        return false;
    m_picture = picture;
    m_in = in;
    m_out = out;
    m_bottomUp = bottomUp;
    m_next = 0;
    m_outRow = -1;
    m_rows = 0;
    m_meanRows = 0;
    m_columns = spans(in.width(), out.width());
    m_sums.assign(size_t(out.width()) * 4, 0);
    m_reciprocal.resize(size_t(out.width()));
    return true;
}

void CBoxScaler::AddRow(const uchar *row)
{
    if (m_next >= m_in.height())
        return;
    const int y = m_bottomUp ? m_in.height() - 1 - m_next : m_next;
    ++m_next;
    // For 10 input rows and 3 output rows, rows 0 to 3 go to 0, 4 to 6 to 1, and 7 to 9 to 2.
    const int outRow = int(qint64(y) * m_out.height() / m_in.height());
    // A new output row: the sums of the previous one are written out before this row is added.
    if (outRow != m_outRow && m_rows > 0)
        flush();
    m_outRow = outRow;
    const uchar *p = row;
    quint32 *sums = m_sums.data();
    for (int x = 0; x < m_out.width(); ++x, sums += 4) {
        // p carries on from the previous column's end, so each input pixel is read exactly once.
        const uchar *end = row + size_t(m_columns[size_t(x) + 1]) * 4;
        quint32 s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        for (; p < end; p += 4) {
            s0 += p[0];
            s1 += p[1];
            s2 += p[2];
            s3 += p[3];
        }
        sums[0] += s0;
        sums[1] += s1;
        sums[2] += s2;
        sums[3] += s3;
    }
    ++m_rows;
    if (m_next == m_in.height())
        flush();
}

// Writes the means of the summed rows into their output row; the reciprocals are made again only
// when the number of rows changes.
void CBoxScaler::flush()
{
    const int width = m_out.width();
    if (m_meanRows != m_rows) {
        m_meanRows = m_rows;
        for (int x = 0; x < width; ++x) {
            const quint64 count = quint64(m_columns[size_t(x) + 1] - m_columns[size_t(x)]) * quint64(m_rows);
            // The reciprocal is 2^32 / count rounded up, so that (sum * r) >> 32 divides by count
            // without a division per pixel.
            m_reciprocal[size_t(x)] = ((quint64(1) << 32) + count - 1) / count;
        }
    }
    uchar *line = m_picture.scanLine(m_outRow);
    const quint32 *sums = m_sums.data();
    for (int x = 0; x < width; ++x, sums += 4, line += 4) {
        const quint64 r = m_reciprocal[size_t(x)];
        const quint64 count = quint64(m_columns[size_t(x) + 1] - m_columns[size_t(x)]) * quint64(m_rows);
        for (int c = 0; c < 4; ++c)
            line[c] = uchar(((sums[c] + count / 2) * r) >> 32);
    }
    std::fill(m_sums.begin(), m_sums.end(), 0U);
    m_rows = 0;
}
