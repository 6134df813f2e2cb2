/*
 * Toast windows that show one or more rows of text, optionally with a folder button or a "No
 * longer remind" button, then fade out and delete themselves. All toasts share one static Times,
 * read each time the timers or animations start: stayTimer starts the fade and closeTimer closes
 * and deletes the toast. showHint stamps a rising shown order and calls Stack, which walks
 * ShownToasts in that order and places each toast in columns from the bottom-right of toastArea.
 * It slides the entering toast in and slides any other whose place changed. A shown toast that is
 * hidden by a close or destroyed clears its order and restacks the rest; the cursor over a toast
 * stops its timers and fade, and leaving restarts them.
 */
#include "widgets/CHintDialog.h"

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "app/CInitLanguage.h"
#include "widgets/CWindowOwner.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A function-local static: one Times for all toasts, built with the header's defaults on first
// use.
CHintDialog::Times &times()
{
    static CHintDialog::Times t;
    return t;
}

// The order of the toasts shown.
quint64 nextShownOrder()
{
    // Starts at 0 so the first order returned is 1; 0 stays free to mean "not shown".
    static quint64 order = 0;
    return ++order;
}

// Where toasts stack: the primary screen's free area, or the whole screen while the main window
// covers it in full screen.
QRect toastArea()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // With no screen the area is an empty rect.
    if (!screen)
        return QRect();
    const QWidget *main = CWindowOwner::MainWindow();
    return main && main->isFullScreen() ? screen->geometry() : screen->availableGeometry();
}

const char *const kDarkRow = "QFrame{background:#000000;}";
// The text's colour is the skin's: a button's default (black) would not show on the dark row.
const char *const kDarkText =
    "QPushButton{padding-left:10px;text-align: left;background:#000000;border-image: url();background:#000000;"
    "border:0px;color:#e1e4eb;}QPushButton:hover{border-image: url();color:#ffffff;}QPushButton:pressed{border-image: url();"
    "color:#ffffff;}QPushButton:disabled{border-image: url();}";
const char *const kLightRow = "QFrame{background:transparent;border:1px solid #898989;border-radius:2px;}";
const char *const kLightText =
    "QPushButton{padding-left:10px;text-align: left;border-image: url();border:0px solid ;color:#282c34;}"
    "QPushButton:hover{"
    "border-image: url();color:#000000;}QPushButton:pressed{border-image: url();color:#000000;}"
    "QPushButton:disabled{border-image: url();}";
// The light skin's toast sits flush in the corner: no rounded corners.
const char *const kSquareCorners = "QFrame#background{border-bottom-left-radius:0px; border-bottom-right-radius:0px;}"
                                   "QFrame#titlebar{border-top-left-radius:0px; border-top-right-radius:0px;}";

} // namespace

void CHintDialog::SetTimes(const Times &t)
{
    times() = t;
}

CHintDialog::Times CHintDialog::CurrentTimes()
{
    return times();
}

CHintDialog::CHintDialog(QWidget *parent) : CTitleDialog(parent, false)
{
    folder.clear();
    context = CAppContext::GetInstance();
    CWindowOwner::Keep(this, CWindowOwner::Toast);

    // The form is built on its own QDialog, which addWidget then reparents into the title dialog's
    // content area.
    auto *container = new QDialog;
    form.setupUi(container);
    contentLayout->addWidget(container);

    setTitle(CInitLanguage::GetInstance()->translate(QStringLiteral("MyCtrl.Hint")));
    setTitleLeft();

    stayTimer = new QTimer(this);
    connect(stayTimer, &QTimer::timeout, this, &CHintDialog::myStay);
    closeTimer = new QTimer(this);
    connect(closeTimer, &QTimer::timeout, this, &CHintDialog::myClose);
    fadeAnimation = new QPropertyAnimation(this, "windowOpacity", this);
    slideAnimation = new QPropertyAnimation(this, "geometry", this);

    // The timers already run from construction, so a toast built but never shown still closes and
    // deletes itself after closeMs; showHint restarts them.
    startTimers();

    // Rows from setContent stack top to bottom in Hintframe.
    rowLayout = new QVBoxLayout(form.Hintframe);
    rowLayout->setContentsMargins(0, 0, 0, 0);
}

CHintDialog::~CHintDialog()
{
    // Going while shown: the others close the gap.
    if (m_shownOrder != 0) {
        // Cleared before Stack so that ShownToasts, which reads m_shownOrder, leaves this dying
        // toast out of the restack.
        m_shownOrder = 0;
        Stack(nullptr);
    }
    delete stayTimer;
    delete closeTimer;
    delete fadeAnimation;
    delete slideAnimation;
}

void CHintDialog::startTimers()
{
    // Times is read at each start, so SetTimes affects a toast from its next start.
    stayTimer->start(times().stayMs);
    closeTimer->start(times().closeMs);
}

QString CHintDialog::FolderOfPath(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int backslash = path.lastIndexOf(QLatin1Char('\\'));
    // Example: "C:\a/b\c.txt" has its last "/" at 4 and its last "\" at 6, so the cut is at 6 and
    // the result is "C:\a/b"; "/x" gives an empty string.
    const int cut = slash > backslash ? slash : backslash;
    return cut < 0 ? path : path.left(cut);
}

void CHintDialog::setContent(const QString &text, int type)
{
    // Style 1 takes the dark row and text sheets; any other style takes the light ones.
    const bool dark = context->m_nStyle == 1;
    auto *row = new QFrame;
    auto *rowItems = new QHBoxLayout(row);
    rowItems->setContentsMargins(0, 0, 0, 0);
    rowItems->setSpacing(6);
    row->setStyleSheet(QLatin1String(dark ? kDarkRow : kLightRow));

    auto *textButton = new QPushButton(text);
    // The tooltip keeps the whole text reachable when the button cuts it short.
    textButton->setToolTip(text);
    textButton->setMinimumHeight(23);
    textButton->setIcon(
        CAppContext::GetStripPixmapV(context->m_strResourceDir + QStringLiteral("/TabImages/TextTip.png"), 3, 0));
    textButton->setStyleSheet(QLatin1String(dark ? kDarkText : kLightText));
    rowItems->addWidget(textButton);

    if (type == 1) {
        auto *folderButton = new QPushButton;
        folderButton->setObjectName(QStringLiteral("filebutton"));
        folderButton->setMinimumSize(23, 23);
        folderButton->setStyleSheet(QStringLiteral("border-image: url(") + context->m_strResourceDir
                                    + QStringLiteral("/Dialog/file.png);border: 0px solid;padding:0px"));
        rowItems->addWidget(folderButton);
        connect(folderButton, &QPushButton::clicked, this, &CHintDialog::filebutton_click);
        // The text is taken as a path; a later type-1 row replaces the folder that
        // filebutton_click opens.
        folder = FolderOfPath(text);
    } else if (type == 2) {
        auto *remindButton =
            new QPushButton(CInitLanguage::GetInstance()->translate(QStringLiteral("No longer remind")));
        remindButton->setObjectName(QStringLiteral("remindbutton"));
        remindButton->setMinimumHeight(23);
        rowItems->addWidget(remindButton);
        connect(remindButton, &QPushButton::clicked, this, &CHintDialog::sig_hintbutton_click);
        // Both slots hang on the same clicked signal and run in connection order, so the signal is
        // emitted before the window-closing slot runs.
        connect(remindButton, &QPushButton::clicked, this, &CHintDialog::slot_Closewindow);
    }

    rowLayout->addWidget(row);
    // Each call adds a row and an expanding spacer below it, which pushes the rows to the top of
    // the frame.
    rowLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void CHintDialog::showHint()
{
    qDebug("hint show");
    // Restarted so the rest time counts from the moment the toast is shown.
    startTimers();
    // Only style 2 reloads the dialog sheet, with the square corners added after it.
    if (context->m_nStyle == 2) {
        setStyleSheet(
            AppStartup::LoadSheet(context->m_strQssDir, QStringLiteral("/dialogsheet.qss"), context->m_strResourceDir)
            + QLatin1String(kSquareCorners));
    }
    // Its size before its place: the size it shows at.
    adjustSize();
    // Stamped before Stack so this toast is among ShownToasts, as the last one.
    m_shownOrder = nextShownOrder();
    // Placed before show, so it appears at its slide's start rather than where it was built.
    Stack(this);
    show();
}

QList<CHintDialog *> CHintDialog::ShownToasts()
{
    QList<CHintDialog *> toasts;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *toast = qobject_cast<CHintDialog *>(w);
        if (toast && toast->m_shownOrder != 0)
            toasts.append(toast);
    }
    // Oldest first, so the oldest toast sits nearest the corner.
    std::sort(toasts.begin(), toasts.end(),
              [](const CHintDialog *a, const CHintDialog *b) { return a->m_shownOrder < b->m_shownOrder; });
    return toasts;
}

void CHintDialog::Stack(CHintDialog *entering)
{
    const QRect area = toastArea();
    // Up from the corner; a column that reaches the top goes on in a new column to its left.
    int right = area.right();
    int bottom = area.bottom();
    int columnWidth = 0;
    for (CHintDialog *toast : ShownToasts()) {
        const QSize size = toast->size();
        // Example with area top 0 and bottom 1039 and toasts 400 high: the first spans 639 to 1039
        // and the second 239 to 639; the third would reach -161, so it starts a new column left by
        // the widest width so far. The bottom test keeps a toast taller than the area in a column
        // of its own instead of moving it on again.
        if (bottom - size.height() < area.top() && bottom != area.bottom()) {
            right -= columnWidth;
            bottom = area.bottom();
            columnWidth = 0;
        }
        const QRect place(QPoint(right - size.width(), bottom - size.height()), size);
        // True when nothing has been placed yet in this column.
        const bool first = bottom == area.bottom();
        bottom -= size.height();
        columnWidth = qMax(columnWidth, size.width());
        if (toast == entering) {
            // The first of a column rises from the bottom edge; one above others comes in from the
            // side, over none of them.
            toast->SlideTo(first ? QRect(QPoint(place.x(), area.bottom()), size)
                                 : QRect(QPoint(area.right(), place.y()), size),
                           place);
        } else if (toast->m_place != place) {
            // Slides from wherever it is now; toasts already at their place do not move.
            toast->SlideTo(toast->geometry(), place);
        }
    }
}

void CHintDialog::SlideTo(const QRect &start, const QRect &target)
{
    // The target is stored before the slide, so the next Stack compares against where it is going,
    // not against a geometry caught mid-slide.
    m_place = target;
    // Stopped first so that a slide still running cannot pull the window away from the new start.
    slideAnimation->stop();
    setGeometry(start);
    slideAnimation->setDuration(times().slideMs);
    slideAnimation->setStartValue(start);
    slideAnimation->setEndValue(target);
    slideAnimation->setEasingCurve(QEasingCurve::Linear);
    slideAnimation->start();
}

void CHintDialog::myStay()
{
    // With the defaults the fade starts at 5000 ms and lasts 1000 ms, ending just as closeTimer
    // fires at 6000 ms.
    fadeAnimation->setDuration(times().fadeMs);
    fadeAnimation->setStartValue(1.0);
    fadeAnimation->setEndValue(0.0);
    fadeAnimation->start();
}

void CHintDialog::myClose()
{
    // close hides the toast, which restacks the others in hideEvent; the object itself goes later
    // from the event loop.
    close();
    deleteLater();
}

void CHintDialog::enterEvent(QEvent *)
{
    stayTimer->stop();
    closeTimer->stop();
    fadeAnimation->stop();
    // Restores full opacity if the cursor came in mid-fade.
    setWindowOpacity(1.0);
}

void CHintDialog::leaveEvent(QEvent *)
{
    // The rest and close periods start again in full from the moment the cursor leaves.
    startTimers();
}

void CHintDialog::hideEvent(QHideEvent *event)
{
    CTitleDialog::hideEvent(event);
    // Closed (not hidden by the window system with its owner): the others close the gap.
    if (!event->spontaneous() && m_shownOrder != 0) {
        // Cleared before Stack so this toast is left out of the restack.
        m_shownOrder = 0;
        Stack(nullptr);
    }
}

void CHintDialog::filebutton_click()
{
    // fromLocalFile gives "file:///" and the path on every system (a bare "file:///" + path would
    // double the slash of an absolute Linux path).
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::toNativeSeparators(folder)));
}
