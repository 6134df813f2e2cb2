// The time clip dialog: the span lies on the day of the window's time playback and is accepted only
// when its start lies before its end.
#include <QtTest>

#include "pages/playback/CTimeClipDialog.h"
#include "widgets/CDialogSeam.h"

#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>

namespace {
const QDate kDay(2024, 3, 5);

int32_t At(int h, int m, int s)
{
    return int32_t(QDateTime(kDay, QTime(h, m, s)).toSecsSinceEpoch());
}
} // namespace

class TestTimeClipDialog : public QObject
{
    Q_OBJECT

    // A dialog filled as the page fills it: the window's start time as start and end.
    static void Fill(CTimeClipDialog &dialog)
    {
        dialog.clipFile.dwDeviceId = 7;
        dialog.clipFile.bChannel = 2;
        dialog.clipFile.tStart = At(14, 20, 0);
        dialog.clipFile.tEnd = At(14, 20, 0);
    }

    // The operator sets the two times and presses Download; the run's result.
    static int Choose(CTimeClipDialog &dialog, QTime start, QTime end)
    {
        CDialogSeam::answerWith([start, end](QDialog *d) {
            auto *self = static_cast<CTimeClipDialog *>(d);
            if (start.isValid())
                self->form.StartTimeEdit->setTime(start);
            if (end.isValid())
                self->form.EndTimeEdit->setTime(end);
            self->form.btnDownSeleted->click();
            return self->result();
        });
        return dialog.exec();
    }

private slots:
    void looksAsTheFormSays()
    {
        CTimeClipDialog dialog;
        QCOMPARE(dialog.form.StartTimeEdit->time(), QTime(0, 0, 0));
        QCOMPARE(dialog.form.EndTimeEdit->time(), QTime(23, 59, 59));
        QVERIFY(dialog.form.labHint->text().isEmpty());
        QCOMPARE(dialog.form.btnDownSeleted->text(), QStringLiteral("PlayBack.Download"));
        QCOMPARE(dialog.form.labStartTime->text(), QStringLiteral("PlayBack.Start Time"));
    }

    void wholeDayAtOnce()
    {
        CDialogSeam::Scope seam;
        CTimeClipDialog dialog;
        Fill(dialog);
        QCOMPARE(Choose(dialog, QTime(), QTime()), 1);
        QCOMPARE(dialog.clipFile.tStart, At(0, 0, 0));
        QCOMPARE(dialog.clipFile.tEnd, At(23, 59, 59));
        QCOMPARE(int(dialog.clipFile.dwDeviceId), 7);
        QCOMPARE(int(dialog.clipFile.bChannel), 2);
    }

    void oneSecond()
    {
        CDialogSeam::Scope seam;
        CTimeClipDialog dialog;
        Fill(dialog);
        QCOMPARE(Choose(dialog, QTime(12, 30, 0), QTime(12, 30, 1)), 1);
        QCOMPARE(dialog.clipFile.tEnd - dialog.clipFile.tStart, 1);
    }

    // Refused with the message; the times stay written; closing then downloads nothing.
    void emptySpanIsRefused()
    {
        CDialogSeam::Scope seam;
        CTimeClipDialog dialog;
        Fill(dialog);
        QCOMPARE(Choose(dialog, QTime(10, 0, 0), QTime(10, 0, 0)), 0);
        QCOMPARE(dialog.form.labHint->text(),
                 QStringLiteral("PlayBack.Start time is greater than or equal to the end time!"));
        QCOMPARE(dialog.clipFile.tStart, At(10, 0, 0));
        QCOMPARE(dialog.clipFile.tEnd, At(10, 0, 0));
        // A later press takes its date from the start written now: still the same day.
        QCOMPARE(Choose(dialog, QTime(11, 0, 0), QTime(9, 0, 0)), 0);
        QCOMPARE(dialog.clipFile.tStart, At(11, 0, 0));
        CDialogSeam::answerButton(QStringLiteral("close"));
        QCOMPARE(dialog.exec(), 0);
    }
};

QTEST_MAIN(TestTimeClipDialog)
#include "TestTimeClipDialog.moc"
