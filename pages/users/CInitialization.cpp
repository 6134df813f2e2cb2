/*
 * Runs the first-run setup dialog. Page 0 takes the new password through PasswordStep, and page 1
 * takes three security questions from drop-downs together with their answers. Finishing checks the
 * answers locally, then FirstRunSetup::Apply writes the setup under the program directory. After
 * that, FirstRunSetup::Complete receives the auto-login choice and the readInPart pointer given to
 * the constructor, and only then is the dialog accepted. Cancel rejects without writing anything.
 */
#include "pages/users/CInitialization.h"

#include "app/CAppContext.h"
#include "pages/users/FirstRunSetup.h"
#include "pages/users/LoginText.h"
#include "widgets/InformationBox.h"

#include <QCoreApplication>
#include <QPixmap>

namespace {
// The image path is appended directly to the resource directory, so every image passed in starts
// with "/". For example, "/Dialog/step1_check.png" gives "<resource dir>/Dialog/step1_check.png".
QString stepSheet(const QString &image)
{
    return QStringLiteral("border-image:url(%1%2);font-size:14px;")
        .arg(CAppContext::GetInstance()->m_strResourceDir, image);
}

// A transparent 1 x 24 icon makes every row of the drop-down 24 pixels high.
void fillQuestions(QComboBox *box, int list)
{
    QPixmap blank(1, 24);
    blank.fill(Qt::transparent);
    const QIcon icon(blank);
    box->setIconSize(QSize(1, 24));
    // Each list number, 1 to 3, has its own keys. Items are translated when the box is filled, so
    // currentText() later returns the translated question text.
    for (const QString &key : FirstRunSetup::QuestionKeys(list))
        box->addItem(icon, CInitLanguage::GetInstance()->translate(key));
}
} // namespace

// The program directory is captured once, here, and is the target that Apply receives in
// butFinsh_click.
CInitialization::CInitialization(QWidget *parent, StoresReadInPart *readInPart)
    : CTitleDialog(parent, true), m_strProgramDir(QCoreApplication::applicationDirPath()), m_readInPart(readInPart)
{
    auto *host = new QDialog;
    form.setupUi(host);
    // The form places its pages without a layout: the body is as large as the dialog is shown
    // (568 x 376) less the title bar.
    host->setMinimumSize(568, 376 - 27);
    contentLayout->addWidget(host);

    setTitle(LoginText("Login.Initialization"));
    const QString resources = CAppContext::GetInstance()->m_strResourceDir;
    struct Step
    {
        QLabel *label;
        const char *key;
        const char *image;
    };
    // The first pair of labels uses step1_check with step2_normal, and the second pair the
    // reverse, so each pair highlights a different step.
    for (const Step &step : {Step{form.labSetting1, "Login.1.Passward Setting", "/Dialog/step1_check.png"},
                             Step{form.labProtecion1, "Login.2.Passward Protection", "/Dialog/step2_normal.png"},
                             Step{form.labSetting2, "Login.1.Passward Setting", "/Dialog/step1_normal.png"},
                             Step{form.labProtecion2, "Login.2.Passward Protection", "/Dialog/step2_check.png"}}) {
        step.label->setText(LoginText(step.key));
        step.label->setStyleSheet(stepSheet(QString::fromLatin1(step.image)));
        step.label->setAlignment(Qt::AlignCenter);
    }
    const QPixmap information(resources + QStringLiteral("/TabImages/Information.png"));
    form.labIcon->setPixmap(information);
    form.labIcon2->setPixmap(information);
    form.labTitle->setText(LoginText("Login.Please set qirnu password at fiest installation!"));
    form.labTitle2->setText(LoginText("Login.Please set security questions!"));
    form.labPassword->setText(LoginText("Login.Password"));
    form.labSrtength->setText(LoginText("Login.Password Strengrh"));
    form.labConfirm->setText(LoginText("Login.Comfirm Password"));
    form.checkLogin->setText(LoginText("Login.Auto Login afterRegistration"));
    form.btnNext->setText(LoginText("Login.Next"));
    form.butCancel->setText(LoginText("Login.Cancel"));
    form.labQuestion1->setText(LoginText("Login.Question 1"));
    form.labQuestion2->setText(LoginText("Login.Question 2"));
    form.labQuestion3->setText(LoginText("Login.Question 3"));
    for (QLabel *answer : {form.labAnswer1, form.labAnswer2, form.labAnswer3})
        answer->setText(LoginText("Login.Answer"));
    form.btnOk->setText(LoginText("Login.finsh"));

    m_passwordStep.SetUp(this,
                         {form.linePassword,
                          form.lineConfirm,
                          {form.labGrade1, form.labGrade2, form.labGrade3},
                          form.labError1,
                          form.labError2});
    // Answer tips stay hidden until the first click on Finish.
    for (QLabel *tip : {form.labError3, form.labError4, form.labError5})
        tip->hide();

    fillQuestions(form.comQuestion1, 1);
    fillQuestions(form.comQuestion2, 2);
    fillQuestions(form.comQuestion3, 3);

    // Setup always starts on the password page. butNext_click moves to page 1 only when
    // PasswordStep passes.
    form.stackedWidget->setCurrentIndex(0);
    form.labLanguage->hide();
    form.cmbLanguage->hide();

    connect(form.linePassword, &QLineEdit::textChanged, this, &CInitialization::GradeChanged);
    connect(form.btnNext, &QPushButton::clicked, this, &CInitialization::butNext_click);
    connect(form.butCancel, &QPushButton::clicked, this, &CInitialization::butCancel_click);
    connect(form.btnOk, &QPushButton::clicked, this, &CInitialization::butFinsh_click);
}

CInitialization::~CInitialization() = default;

void CInitialization::GradeChanged(const QString &text)
{
    m_passwordStep.GradeChanged(text);
}

void CInitialization::butNext_click()
{
    if (m_passwordStep.Passes())
        form.stackedWidget->setCurrentIndex(1);
}

void CInitialization::butCancel_click()
{
    reject();
}

void CInitialization::butFinsh_click()
{
    FirstRunSetup::Input input;
    input.password = form.linePassword->text();
    const QComboBox *questions[3] = {form.comQuestion1, form.comQuestion2, form.comQuestion3};
    const QLineEdit *answers[3] = {form.lineAnswer1, form.lineAnswer2, form.lineAnswer3};
    for (int i = 0; i < 3; ++i) {
        // The stored question is the translated text shown in the box, not its key.
        input.questions[i] = questions[i]->currentText();
        input.answers[i] = answers[i]->text();
    }
    input.autoLogin = form.checkLogin->isChecked();

    // One tip at a time, under the first answer that is refused.
    QLabel *tips[3] = {form.labError3, form.labError4, form.labError5};
    // Length is checked only when no answer is empty. For example, with answers "", too long, "",
    // the result is refused 0 with the empty-answer tip. With no empty answer and the second one
    // too long, the result is refused 1 with the too-long message. When both checks return
    // negative, every tip is hidden and the setup goes on.
    int refused = FirstRunSetup::FirstEmptyAnswer(input);
    QString message = LoginText("Login.Please fill in answer!");
    if (refused < 0) {
        refused = FirstRunSetup::FirstLongAnswer(input);
        message = FirstRunSetup::AnswerTooLongMessage();
    }
    // All three tips get the same text, but only the refused one is shown. This also hides a tip
    // left over from an earlier click.
    for (int i = 0; i < 3; ++i) {
        tips[i]->setText(message);
        tips[i]->setVisible(i == refused);
    }
    if (refused >= 0)
        return;

    QString why;
    // A non-empty list means the setup could not be written. The failed items and the reason go
    // into one box, and the dialog stays open.
    const QStringList failed = FirstRunSetup::Apply(input, m_strProgramDir, &why);
    if (!failed.isEmpty()) {
        InformationBox::Show(FirstRunSetup::FailureMessage(failed, why));
        return;
    }
    // Complete runs only after Apply has fully succeeded, and the dialog is accepted only after
    // Complete.
    FirstRunSetup::Complete(input.autoLogin, m_readInPart);
    accept();
}
