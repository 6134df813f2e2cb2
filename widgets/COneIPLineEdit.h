#pragma once

#include <QLineEdit>

class CIPLineEdit;

// One octet field of an IPv4 editor: 0 to 255, at most three digits, no frame of its own.
class COneIPLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit COneIPLineEdit(CIPLineEdit *parent);
    ~COneIPLineEdit() override;
};
