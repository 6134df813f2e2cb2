#pragma once

#include <QImage>
#include <QSize>
#include <vector>

// Scales a picture down while its rows arrive, each output pixel the mean of the input pixels it
// covers (input column x falls in output column x * out / in, row y in row y * out / in): a large
// picture is never held whole, and the averaging costs little beside the read.
class CBoxScaler
{
public:
    // The widest input it takes: its rows and sums stay within a few tens of MB.
    enum { MAX_WIDTH = 1 << 20 };

    // False (nothing started) when `out` is empty or larger than `in` in either direction, `in`
    // wider than MAX_WIDTH, or a pixel's box too large for the sums. `bottomUp`: the rows come
    // from the last one up.
    bool Start(QSize in, QSize out, bool alpha, bool bottomUp = false);
    // The next input row: in.width() pixels of 8-bit blue, green, red, alpha.
    void AddRow(const uchar *row);
    // Once every row was added: the picture, ARGB32 when started with alpha, else RGB32.
    QImage Picture() const { return m_picture; }

private:
    void flush();

    QSize m_in;
    QSize m_out;
    bool m_bottomUp = false;
    int m_next = 0;     // input rows added so far
    int m_outRow = -1;  // the output row the sums hold
    int m_rows = 0;     // input rows in the sums
    int m_meanRows = 0; // the row count the reciprocals were made for
    std::vector<int> m_columns;
    std::vector<quint32> m_sums;
    std::vector<quint64> m_reciprocal;
    QImage m_picture;
};
