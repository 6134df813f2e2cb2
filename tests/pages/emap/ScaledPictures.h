#pragma once
// What a picture read straight into a smaller size is held against: the means of the general
// reader's whole picture, and the largest difference between two pictures.
#include <QImage>
#include <QSize>
#include <algorithm>
#include <cstdlib>
#include <vector>

// The mean of the pixels each output pixel covers: input column x falls in output column
// x * out / in, input row y in row y * out / in.
inline QImage boxMeans(const QImage &whole, QSize size)
{
    const QImage in = whole.convertToFormat(QImage::Format_ARGB32);
    std::vector<quint64> sums(size_t(size.width() * size.height()) * 4, 0),
        counts(size_t(size.width() * size.height()), 0);
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) {
            const size_t at =
                size_t(y * size.height() / in.height()) * size_t(size.width()) + size_t(x * size.width() / in.width());
            const QRgb p = in.pixel(x, y);
            sums[at * 4] += quint64(qBlue(p));
            sums[at * 4 + 1] += quint64(qGreen(p));
            sums[at * 4 + 2] += quint64(qRed(p));
            sums[at * 4 + 3] += quint64(qAlpha(p));
            ++counts[at];
        }
    QImage out(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const size_t at = size_t(y) * size_t(size.width()) + size_t(x);
            const quint64 n = counts[at];
            auto mean = [&](int c) { return int((sums[at * 4 + size_t(c)] + n / 2) / n); };
            out.setPixel(x, y, qRgba(mean(2), mean(1), mean(0), mean(3)));
        }
    return out;
}

// The largest difference of any channel of any pixel; -1 when the sizes differ.
inline int largestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    int most = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return most;
}
