#include "widgets/CInformation.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"

#include <QPixmap>

CInformation::CInformation(QWidget *parent) : CTitleDialog(parent, true)
{
    auto *container = new QDialog;
    form.setupUi(container);
    contentLayout->addWidget(container);

    const CInitLanguage *language = CInitLanguage::GetInstance();
    setTitle(language->translate(QStringLiteral("MyCtrl.Informasion")));

    form.labtext->setWordWrap(true);
    form.labpix->setPixmap(
        QPixmap(CAppContext::GetInstance()->m_strResourceDir + QStringLiteral("/Common/Warning_tip.png")));

    form.btnOk->setText(language->translate(QStringLiteral("MyCtrl.OK")));
    form.btnCancel->setText(language->translate(QStringLiteral("MyCtrl.Cancel")));
    form.btnCancel->hide();

    connect(form.btnOk, &QPushButton::clicked, this, &CInformation::btnOk_click);
    connect(form.btnCancel, &QPushButton::clicked, this, &CInformation::btnCancel_click);

    resize(325, 169);
}

CInformation::~CInformation() = default;

void CInformation::setText(const QString &text)
{
    form.labtext->setText(text);
}

void CInformation::showCancelButton()
{
    form.btnCancel->show();
}

void CInformation::showDone()
{
    form.labpix->setPixmap(
        QPixmap(CAppContext::GetInstance()->m_strResourceDir + QStringLiteral("/Common/Done_tip.png")));
}

void CInformation::btnOk_click()
{
    accept();
}

void CInformation::btnCancel_click()
{
    reject();
}
