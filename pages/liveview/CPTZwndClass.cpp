/*
 * Builds the PTZ panel's widget tree on a given panel: a fixed-width frame holding the
 * mouse-steering button, the direction pad, the step label and slider, a row of plus and a row of
 * minus lens buttons, the more-functions button, the function combo and a stack of seven function
 * pages. The anonymous-namespace helpers make the repeated pieces: named 18x18 buttons,
 * zero-margin rows installed on a widget, stacked pages, and combos of height 23. setupUi only
 * creates and lays out widgets and gives buttons glyph texts. It connects nothing and leaves
 * labels and combos empty, so the owning panel must wire and fill them afterwards.
 */
#include "pages/liveview/CPTZwndClass.h"

#include "widgets/CPTZButtons.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Fixed at 18x18 so the glyph text never resizes the button; the object name is what a style sheet
// selects on.
QPushButton *SmallButton(const char *name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(18, 18);
    return button;
}

// Passing owner to the layout's constructor installs it as owner's layout, so owner must not have
// one yet. Zero margins let the row's children sit flush with owner's edges; spacing defaults to
// 0.
QHBoxLayout *Row(QWidget *owner, const char *name, int spacing = 0)
{
    auto *row = new QHBoxLayout(owner);
    row->setObjectName(QLatin1String(name));
    row->setSpacing(spacing);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

// A function page: spacing 6, margins 11.
QWidget *Page(const char *name, QStackedWidget *stack, QVBoxLayout **layout)
{
    // Created without a parent; addWidget reparents it to the stack, which then owns it, and its
    // index is the number of pages added before it. The layout is handed back through the
    // out-parameter for the caller to fill.
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(name));
    *layout = new QVBoxLayout(page);
    (*layout)->setSpacing(6);
    (*layout)->setContentsMargins(11, 11, 11, 11);
    stack->addWidget(page);
    return page;
}

// Height 23 matches the line edits in the pages; a minWidth of 0 sets no width minimum.
QComboBox *Combo(const char *name, QWidget *parent, int minWidth = 0)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setMinimumSize(minWidth, 23);
    return combo;
}

} // namespace

void CPTZwndClass::setupUi(QWidget *panel)
{
    panel->setObjectName(QStringLiteral("CPTZwndClass"));
    // Initial size only; the outer layout with zero margins and spacing lets framePTZ fill the
    // panel.
    panel->resize(212, 282);
    auto *verticalLayout = new QVBoxLayout(panel);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    framePTZ = new QFrame(panel);
    framePTZ->setObjectName(QStringLiteral("framePTZ"));
    framePTZ->setFrameShape(QFrame::StyledPanel);
    framePTZ->setFrameShadow(QFrame::Raised);
    // The fixed width of 210 keeps the panel's width the same whichever function page is shown;
    // only the height may grow past 280.
    framePTZ->setFixedWidth(210);
    framePTZ->setMinimumHeight(280);
    verticalLayout->addWidget(framePTZ);

    auto *verticalLayout_3 = new QVBoxLayout(framePTZ);
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    verticalLayout_3->addSpacing(6);

    auto *horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setSpacing(0);
    // The leading stretch pushes the mouse button to the right, with 10 px left before the frame's
    // edge.
    horizontalLayout_2->addStretch();
    btnMouse = SmallButton("btnMouse", QStringLiteral("M"), framePTZ);
    horizontalLayout_2->addWidget(btnMouse);
    horizontalLayout_2->addSpacing(10);
    verticalLayout_3->addLayout(horizontalLayout_2);

    auto *horizontalLayout_3 = new QHBoxLayout;
    horizontalLayout_3->setSpacing(6);
    horizontalLayout_3->addStretch();
    // The pad's frame sits between two stretches, so it stays centred.
    frame = new QFrame(framePTZ);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto *horizontalLayout_16 = Row(frame, "horizontalLayout_16");
    btnptz = new CPTZButtons(frame);
    btnptz->setObjectName(QStringLiteral("btnptz"));
    horizontalLayout_16->addWidget(btnptz);
    horizontalLayout_3->addWidget(frame);
    horizontalLayout_3->addStretch();
    verticalLayout_3->addLayout(horizontalLayout_3);

    soundwnd = new QWidget(framePTZ);
    soundwnd->setObjectName(QStringLiteral("soundwnd"));
    auto *horizontalLayout_4 = Row(soundwnd, "horizontalLayout_4");
    labStep = new QLabel(soundwnd);
    labStep->setObjectName(QStringLiteral("labStep"));
    labStep->setMinimumWidth(60);
    labStep->setAlignment(Qt::AlignCenter);
    StepSlider = new QSlider(Qt::Horizontal, soundwnd);
    StepSlider->setObjectName(QStringLiteral("StepSlider"));
    horizontalLayout_4->addWidget(labStep);
    horizontalLayout_4->addWidget(StepSlider);
    // The 20 px after the slider keeps it off the frame's right edge.
    horizontalLayout_4->addSpacing(20);
    verticalLayout_3->addWidget(soundwnd);

    // Makes one row of three buttons with the same sign and returns them through the pointer
    // arguments. A stretch goes before each button and one after the last, making four stretches
    // for three buttons, so the buttons spread evenly. Both rows use the same pattern, so the plus
    // and minus buttons for zoom, focus and iris line up in columns.
    auto lensRow = [&](const char *name, const char *layout, QPushButton **zoom, const char *zoomName,
                       QPushButton **focus, const char *focusName, QPushButton **iris, const char *irisName,
                       const QString &sign) {
        verticalLayout_3->addSpacing(6);
        auto *row = new QWidget(framePTZ);
        row->setObjectName(QLatin1String(name));
        auto *h = Row(row, layout);
        *zoom = SmallButton(zoomName, sign, row);
        *focus = SmallButton(focusName, sign, row);
        *iris = SmallButton(irisName, sign, row);
        for (QPushButton *b : {*zoom, *focus, *iris}) {
            h->addStretch();
            h->addWidget(b);
        }
        h->addStretch();
        verticalLayout_3->addWidget(row);
        return row;
    };
    // The plus row is added first, so it stands above the minus row.
    addwnd = lensRow("addwnd", "horizontalLayout_5", &btnZoomInc, "btnZoomInc", &btnFocusInc, "btnFocusInc",
                     &btnApertureInc, "btnApertureInc", QStringLiteral("+"));
    decwnd = lensRow("decwnd", "horizontalLayout_6", &btnZoomDec, "btnZoomDec", &btnFocusDec, "btnFocusDec",
                     &btnApertureDec, "btnApertureDec", QStringLiteral("-"));

    verticalLayout_3->addSpacing(6);
    btnwnd = new QWidget(framePTZ);
    btnwnd->setObjectName(QStringLiteral("btnwnd"));
    auto *horizontalLayout_7 = Row(btnwnd, "horizontalLayout_7");
    horizontalLayout_7->addStretch();
    btnMoreFunctions = new QPushButton(btnwnd);
    btnMoreFunctions->setObjectName(QStringLiteral("btnMoreFunctions"));
    // btnicon sits right of btnMoreFunctions; the leading stretch pushes the pair to the right.
    btnicon = SmallButton("btnicon", QStringLiteral("v"), btnwnd);
    horizontalLayout_7->addWidget(btnMoreFunctions);
    horizontalLayout_7->addWidget(btnicon);
    verticalLayout_3->addWidget(btnwnd);

    cmbwnd = new QWidget(framePTZ);
    cmbwnd->setObjectName(QStringLiteral("cmbwnd"));
    auto *FunLayout = Row(cmbwnd, "FunLayout");
    // 180 px plus 10 px of spacing on each side makes 200, inside the frame's fixed 210.
    comFunlist = Combo("comFunlist", cmbwnd, 180);
    FunLayout->addSpacing(10);
    FunLayout->addWidget(comFunlist);
    FunLayout->addSpacing(10);
    verticalLayout_3->addWidget(cmbwnd);

    FunWidget = new QStackedWidget(framePTZ);
    FunWidget->setObjectName(QStringLiteral("FunWidget"));
    FunWidget->setMinimumHeight(60);
    verticalLayout_3->addWidget(FunWidget);

    // Each Page call points v at the new page's layout, so each block must add all its rows before
    // the next Page call.
    QVBoxLayout *v = nullptr;
    // Pages are added in the order presets 0, cruises 1, auto pan 2, scan 3, pattern 4, aux 5,
    // auto focus 6; each page's stack index is fixed by this order.
    pagePrewset = Page("pagePrewset", FunWidget, &v);
    auto *presetRow = new QHBoxLayout;
    comPrewset = Combo("comPrewset", pagePrewset);
    comPrewset2 = Combo("comPrewset2", pagePrewset);
    linePrewset = new QLineEdit(pagePrewset);
    linePrewset->setObjectName(QStringLiteral("linePrewset"));
    linePrewset->setMinimumHeight(23);
    presetRow->addWidget(comPrewset);
    presetRow->addWidget(comPrewset2);
    presetRow->addWidget(linePrewset);
    v->addLayout(presetRow);
    auto *presetButtons = new QHBoxLayout;
    btnPrewsetLocate = SmallButton("btnPrewsetLocate", QStringLiteral(">"), pagePrewset);
    btnPrewsetSet = SmallButton("btnPrewsetSet", QStringLiteral("S"), pagePrewset);
    btnPrewsetBack = SmallButton("btnPrewsetBack", QStringLiteral("<"), pagePrewset);
    btnPrewsetSave = SmallButton("btnPrewsetSave", QStringLiteral("\u2713"), pagePrewset);
    btnPrewsetDelete = SmallButton("btnPrewsetDelete", QStringLiteral("X"), pagePrewset);
    // Left to right: locate, set, back, save, delete.
    for (QPushButton *b : {btnPrewsetLocate, btnPrewsetSet, btnPrewsetBack, btnPrewsetSave, btnPrewsetDelete})
        presetButtons->addWidget(b);
    v->addLayout(presetButtons);

    pageTour = Page("pageTour", FunWidget, &v);
    comTour = Combo("comTour", pageTour);
    v->addWidget(comTour);
    auto *tourButtons = new QHBoxLayout;
    btnTourstart = SmallButton("btnTourstart", QStringLiteral(">"), pageTour);
    btnTourCruise = SmallButton("btnTourCruise", QStringLiteral("..."), pageTour);
    tourButtons->addWidget(btnTourstart);
    tourButtons->addWidget(btnTourCruise);
    v->addLayout(tourButtons);

    pagePan = Page("pagePan", FunWidget, &v);
    btnPanstart = SmallButton("btnPanstart", QStringLiteral(">"), pagePan);
    v->addWidget(btnPanstart);

    pageScan = Page("pageScan", FunWidget, &v);
    auto *scanRow = new QHBoxLayout;
    btnScanleft = SmallButton("btnScanleft", QStringLiteral("L"), pageScan);
    btnScanright = SmallButton("btnScanright", QStringLiteral("R"), pageScan);
    btnScanstart = SmallButton("btnScanstart", QStringLiteral(">"), pageScan);
    for (QPushButton *b : {btnScanleft, btnScanright, btnScanstart})
        scanRow->addWidget(b);
    v->addLayout(scanRow);

    pagePatten = Page("pagePatten", FunWidget, &v);
    comPatten = Combo("comPatten", pagePatten);
    v->addWidget(comPatten);
    auto *patternRow = new QHBoxLayout;
    btnPattenset = SmallButton("btnPattenset", QStringLiteral("S"), pagePatten);
    btnPattenstart = SmallButton("btnPattenstart", QStringLiteral(">"), pagePatten);
    patternRow->addWidget(btnPattenset);
    patternRow->addWidget(btnPattenstart);
    v->addLayout(patternRow);

    pageAux = Page("pageAux", FunWidget, &v);
    auto *auxRow = new QHBoxLayout;
    labAuxOrder = new QLabel(pageAux);
    labAuxOrder->setObjectName(QStringLiteral("labAuxOrder"));
    lineAuxOrder = new QLineEdit(pageAux);
    lineAuxOrder->setObjectName(QStringLiteral("lineAuxOrder"));
    lineAuxOrder->setMinimumHeight(23);
    auxRow->addWidget(labAuxOrder);
    auxRow->addWidget(lineAuxOrder);
    v->addLayout(auxRow);
    auto *auxButton = new QHBoxLayout;
    btnOpenAux = SmallButton("btnOpenAux", QStringLiteral(">"), pageAux);
    // Stretches on both sides centre the single aux button.
    auxButton->addStretch();
    auxButton->addWidget(btnOpenAux);
    auxButton->addStretch();
    v->addLayout(auxButton);

    pageAutoFous = Page("pageAutoFous", FunWidget, &v);
    btnAutoFous = SmallButton("btnAutoFous", QStringLiteral("AF"), pageAutoFous);
    v->addWidget(btnAutoFous);

    // With seven pages count() is 7, so index 6, the auto-focus page, shows until the panel picks
    // another.
    FunWidget->setCurrentIndex(FunWidget->count() - 1);
}
