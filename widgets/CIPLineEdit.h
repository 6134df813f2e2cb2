#pragma once

#include <QLineEdit>

class COneIPLineEdit;

// An IPv4 address editor: four octet fields side by side in one line-edit frame, dots painted
// between them. Focus moves on by itself once an octet cannot take another digit. GUI thread only.
class CIPLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CIPLineEdit(QWidget *parent = nullptr);
    ~CIPLineEdit() override;

    // False for an index outside 0..3; the value is written as it is (callers pass 0..255).
    bool setOctet(int value, int index);
    // -1 for an index outside 0..3; 0 for an empty octet.
    long long getOctet(int index) const;
    QString text() const;
    bool isIncomplete() const;
    COneIPLineEdit *octet(int index) const { return m_pOctets[index]; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int indexOf(QObject *watched) const;

    COneIPLineEdit *m_pOctets[4];
};
