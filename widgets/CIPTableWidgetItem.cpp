/*
 * Sorts table items by the numeric value of their dotted IPv4 text. operator< compares the keys
 * from AddressKey and falls back to the base text comparison only when neither text is an address.
 */
#include "widgets/CIPTableWidgetItem.h"

CIPTableWidgetItem::CIPTableWidgetItem(const QString &text) : QTableWidgetItem(text)
{
}

CIPTableWidgetItem::~CIPTableWidgetItem() = default;

qint64 CIPTableWidgetItem::AddressKey(const QString &text)
{
    quint32 parts[4] = {0, 0, 0, 0};
    int part = 0;
    for (const QChar c : text) {
        // A NUL character ends the parse and the rest of the text is ignored.
        if (c.unicode() == 0)
            break;
        if (c == QLatin1Char('.')) {
            if (++part > 3)
                return -1;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        parts[part] = parts[part] * 10 + static_cast<quint32>(c.unicode() - '0');
        // Checked after each digit, so a part never grows past 2550 and cannot overflow.
        if (parts[part] > 255)
            return -1;
    }
    return (qint64(parts[0]) << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
}

bool CIPTableWidgetItem::operator<(const QTableWidgetItem &other) const
{
    const qint64 mine = AddressKey(text());
    const qint64 theirs = AddressKey(other.text());
    if (mine < 0 && theirs < 0)
        return QTableWidgetItem::operator<(other);
    // A key of -1 sorts before every address.
    return mine < theirs;
}
