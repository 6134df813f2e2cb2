/*
 * Routes every modal run and file dialog through one static state. While any Scope lives, exec and
 * the file helpers show nothing: they take answers from two first-in, first-out queues and record
 * each run as a Shown entry. Modal answers are either callbacks handed the dialog or object names
 * of buttons to click; file answers are paths, and a save filter's single suffix is added to them.
 * Outside a scope the calls go to the real dialogs. Scopes nest by count, and the end of the last
 * one clears the queues and the record.
 */
#include "widgets/CDialogSeam.h"

#include "widgets/CSaveFileDialog.h"

#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <deque>

namespace {

struct ModalAnswer
{
    CDialogSeam::Answer answer; // empty when `button` is to be clicked
    QString button;
};

struct SeamState
{
    // The number of live Scope objects; above zero means intercepting.
    int scopes = 0;
    std::deque<ModalAnswer> modalAnswers;
    std::deque<QString> fileAnswers;
    QList<CDialogSeam::Shown> shown;
};

SeamState &state()
{
    // A function-local static, built on first use, so the state exists before any scope or call
    // touches it.
    static SeamState s;
    return s;
}

// The push buttons the dialog shows once it is shown, in creation order.
QList<QPushButton *> shownButtons(QDialog *dialog)
{
    QList<QPushButton *> buttons;
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        // isVisibleTo counts a button that would appear once the dialog does, even though under a
        // scope the dialog itself is never shown.
        if (button->isVisibleTo(dialog))
            buttons.append(button);
    }
    return buttons;
}

CDialogSeam::Shown describe(QDialog *dialog)
{
    CDialogSeam::Shown s;
    s.kind = CDialogSeam::Modal;
    s.className = QString::fromLatin1(dialog->metaObject()->className());
    if (auto *title = dialog->findChild<QLabel *>(QStringLiteral("labtitle")))
        s.title = title->text();
    if (auto *text = dialog->findChild<QLabel *>(QStringLiteral("labtext")))
        s.text = text->text();
    for (QPushButton *button : shownButtons(dialog)) {
        s.buttons.append(button->objectName());
        s.buttonTexts.append(button->text());
    }
    return s;
}

// The one suffix every pattern of the filter names ("xml" of "XML Files (*.xml)"); empty when the
// patterns name several, none, or any name ("*", "*.*").
QString FilterSuffix(const QString &filter)
{
    QString suffix;
    for (const QString &entry : filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        // "Text (pattern pattern)" or the patterns alone.
        const int open = entry.lastIndexOf(QLatin1Char('(')), close = entry.lastIndexOf(QLatin1Char(')'));
        // Example: "XML Files (*.xml)" yields "*.xml"; an entry without parentheses is taken whole
        // as its patterns.
        const QString patterns = open >= 0 && close > open ? entry.mid(open + 1, close - open - 1) : entry;
        for (const QString &pattern :
             patterns.split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts)) {
            static const QRegularExpression oneSuffix(QStringLiteral("^\\*\\.([^*?\\[\\]./\\\\]+)$"));
            const QRegularExpressionMatch match = oneSuffix.match(pattern);
            // A pattern other than "*." plus a plain suffix ends the search with an empty result,
            // as does a second suffix that differs beyond case: "*.xml *.XML" keeps "XML", while
            // "*.xml;;*.txt" gives empty.
            if (!match.hasMatch() || (!suffix.isEmpty() && suffix.compare(match.captured(1), Qt::CaseInsensitive) != 0))
                return QString();
            suffix = match.captured(1);
        }
    }
    return suffix;
}

} // namespace

int CDialogSeam::exec(QDialog *dialog)
{
    if (!intercepting())
        return dialog->QDialog::exec();

    SeamState &s = state();
    Shown record = describe(dialog);
    // If a clicked button's slots set no result, it reads back as 0, as at the start of a real
    // run.
    dialog->setResult(0); // as a real run starts
    if (s.modalAnswers.empty()) {
        qWarning("CDialogSeam: no answer queued for %s \"%s\"", qPrintable(record.className), qPrintable(record.text));
    } else {
        const ModalAnswer next = s.modalAnswers.front();
        s.modalAnswers.pop_front();
        if (next.answer) {
            record.answered = true;
            record.result = next.answer(dialog);
        } else {
            QAbstractButton *button = nullptr;
            // When several visible children share the name, the last one found is clicked.
            for (QAbstractButton *candidate : dialog->findChildren<QAbstractButton *>(next.button)) {
                if (candidate->isVisibleTo(dialog))
                    button = candidate;
            }
            if (button) {
                button->click();
                record.answered = true;
                // The click runs the dialog's own slots, which may end the dialog with a result;
                // that result is read back here.
                record.result = dialog->result();
            } else {
                qWarning("CDialogSeam: %s shows no button \"%s\"", qPrintable(record.className),
                         qPrintable(next.button));
            }
        }
    }
    s.shown.append(record);
    return record.result;
}

QString CDialogSeam::getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                                     const QString &filter)
{
    if (intercepting())
        return fileAnswer(OpenFile, caption, directory, filter);
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

QString CDialogSeam::getSaveFileName(QWidget *parent, const QString &caption, const QString &directory,
                                     const QString &filter)
{
    // The suffix is worked out before the branch, so a queued answer and the real dialog add the
    // same one.
    const QString suffix = FilterSuffix(filter);
    if (intercepting())
        return fileAnswer(SaveFile, caption, directory, filter, suffix);
    // As QFileDialog::getSaveFileName, with the suffix the dialog adds (and asks about).
    CSaveFileDialog dialog(parent, caption, directory, filter, suffix);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

QString CDialogSeam::getExistingDirectory(QWidget *parent, const QString &caption, const QString &directory)
{
    if (intercepting())
        return fileAnswer(Folder, caption, directory, QString());
    return QFileDialog::getExistingDirectory(parent, caption, directory);
}

QString CDialogSeam::fileAnswer(Kind kind, const QString &caption, const QString &directory, const QString &filter,
                                const QString &suffix)
{
    SeamState &s = state();
    Shown record;
    record.kind = kind;
    record.title = caption;
    record.directory = directory;
    record.filter = filter;
    if (s.fileAnswers.empty()) {
        qWarning("CDialogSeam: no path queued for the file dialog \"%s\"", qPrintable(caption));
    } else {
        record.answered = true;
        // A queued path gets the suffix by the same CSaveFileDialog::WithSuffix rule; open and
        // folder dialogs pass an empty suffix.
        record.path = CSaveFileDialog::WithSuffix(s.fileAnswers.front(), suffix);
        s.fileAnswers.pop_front();
    }
    s.shown.append(record);
    return record.path;
}

CDialogSeam::Scope::Scope()
{
    ++state().scopes;
}

CDialogSeam::Scope::~Scope()
{
    SeamState &s = state();
    // Only the end of the outermost scope clears, so nested scopes share the queues and the
    // record.
    if (--s.scopes == 0) {
        s.modalAnswers.clear();
        s.fileAnswers.clear();
        s.shown.clear();
    }
}

bool CDialogSeam::intercepting()
{
    return state().scopes > 0;
}

void CDialogSeam::answerResult(int result)
{
    // Stored as a callback that ignores the dialog, so result and callback answers share one queue
    // and are taken in the order they were queued.
    answerWith([result](QDialog *) { return result; });
}

void CDialogSeam::answerButton(const QString &objectName)
{
    state().modalAnswers.push_back(ModalAnswer{Answer(), objectName});
}

void CDialogSeam::answerWith(Answer answer)
{
    state().modalAnswers.push_back(ModalAnswer{std::move(answer), QString()});
}

void CDialogSeam::answerPath(const QString &path)
{
    state().fileAnswers.push_back(path);
}

QList<CDialogSeam::Shown> CDialogSeam::shown()
{
    return state().shown;
}

QList<CDialogSeam::Shown> CDialogSeam::takeShown()
{
    QList<Shown> taken;
    // Swapping leaves the record empty, so later calls see only the runs that come after this one.
    taken.swap(state().shown);
    return taken;
}

int CDialogSeam::pendingAnswers()
{
    const SeamState &s = state();
    return static_cast<int>(s.modalAnswers.size() + s.fileAnswers.size());
}
