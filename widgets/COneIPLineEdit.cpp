/*
 * Sets up one centred, frameless field of at most three characters, whose validator only lets
 * through digit strings that the pattern accepts.
 */
#include "widgets/COneIPLineEdit.h"

#include "widgets/CIPLineEdit.h"

#include <QRegularExpressionValidator>

COneIPLineEdit::COneIPLineEdit(CIPLineEdit *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignHCenter);
    setMaxLength(3);
    setMinimumSize(25, 20);
    setStyleSheet(QStringLiteral("QLineEdit{border:none;padding-left:0px;}"));
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("(2[0-5]{2}|2[0-4][0-9]|1?[0-9]{1,2})")), this));
}

COneIPLineEdit::~COneIPLineEdit() = default;
