#pragma once

#include <QLineEdit>

// A password field that tells when it gets the focus, so that a page can empty a placeholder
// before the operator types.
class CPasswordlineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CPasswordlineEdit(QWidget *parent = nullptr);
    ~CPasswordlineEdit() override;

signals:
    void sig_focusIn();

protected:
    void focusInEvent(QFocusEvent *event) override;
};
