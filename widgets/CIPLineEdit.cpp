/*
 * An IPv4 editor made of four COneIPLineEdit children laid across this field, whose events this
 * field filters. indexOf maps a filtered object to its octet. On focus-in the octet's text is
 * selected, a key press over a lone "0" clears it, and a key release moves focus to the next octet
 * once it is full. resizeEvent and paintEvent use the same cell width, so the painted dots fall in
 * the gaps between octets.
 */
#include "widgets/CIPLineEdit.h"

#include "widgets/COneIPLineEdit.h"

#include <QKeyEvent>
#include <QPainter>

namespace {
enum { OCTETS = 4 };
}

CIPLineEdit::CIPLineEdit(QWidget *parent) : QLineEdit(parent)
{
    // A reference to each pointer, so the assignment fills the array itself.
    for (auto *&octet : m_pOctets) {
        octet = new COneIPLineEdit(this);
        octet->setFrame(false);
        octet->installEventFilter(this);
    }
}

CIPLineEdit::~CIPLineEdit() = default;

bool CIPLineEdit::setOctet(int value, int index)
{
    if (index < 0 || index >= OCTETS)
        return false;
    // The value is written without a range check.
    m_pOctets[index]->setText(QString::number(value));
    return true;
}

long long CIPLineEdit::getOctet(int index) const
{
    if (index < 0 || index >= OCTETS)
        return -1;
    // The base class's text is called by name; toLongLong gives 0 for empty or non-numeric text.
    return m_pOctets[index]->QLineEdit::text().toLongLong();
}

QString CIPLineEdit::text() const
{
    QStringList parts;
    for (const COneIPLineEdit *octet : m_pOctets)
        parts << octet->QLineEdit::text();
    // Empty octets stay empty between the dots, as in "10..0.1".
    return parts.join(QLatin1Char('.'));
}

bool CIPLineEdit::isIncomplete() const
{
    for (const COneIPLineEdit *octet : m_pOctets)
        if (octet->QLineEdit::text().isEmpty())
            return true;
    return false;
}

int CIPLineEdit::indexOf(QObject *watched) const
{
    for (int i = 0; i < OCTETS; ++i)
        if (m_pOctets[i] == watched)
            return i;
    return -1;
}

bool CIPLineEdit::eventFilter(QObject *watched, QEvent *event)
{
    const int index = indexOf(watched);
    // Events of any other object go to the base class.
    if (index < 0)
        return QLineEdit::eventFilter(watched, event);
    COneIPLineEdit *octet = m_pOctets[index];
    switch (event->type()) {
    case QEvent::FocusIn: octet->selectAll(); return true;
    case QEvent::KeyPress:
        // A typed digit replaces a lone zero.
        if (octet->QLineEdit::text() == QLatin1String("0"))
            octet->clear();
        // The key press still goes on to the octet after the clear.
        return false;
    // On release the text already holds the new digit. Example: "26" or any three digits count as
    // full; "25" and "3" do not.
    case QEvent::KeyRelease: {
        const QString text = octet->QLineEdit::text();
        // Two digits above 25 leave no room for a third within 255.
        const bool full = text.size() == 3
            || (text.size() == 2
                && (text.at(0) > QLatin1Char('2')
                    || (text.at(0) == QLatin1Char('2') && text.at(1) > QLatin1Char('5'))));
        // The last octet never passes focus on.
        if (full && index < OCTETS - 1)
            m_pOctets[index + 1]->setFocus();
        return false;
    }
    default: return false;
    }
}

void CIPLineEdit::focusInEvent(QFocusEvent *)
{
    // Focus given to the frame goes to the first octet.
    m_pOctets[0]->setFocus();
}

void CIPLineEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    // 5 pixels cover a 1-pixel border on each side and three 1-pixel gaps. Example: width 125
    // gives cells of 30 at x 1, 32, 63 and 94.
    const int cell = (width() - 5) / OCTETS;
    for (int i = 0; i < OCTETS; ++i)
        m_pOctets[i]->setGeometry(cell * i + i + 1, 1, cell, height() - 2);
}

void CIPLineEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    const int cell = (width() - 5) / OCTETS;
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    for (int j = 0; j < OCTETS - 1; ++j)
        painter.drawPoint((j + 1) * cell + j + 1, height() / 2 + 4);
}
