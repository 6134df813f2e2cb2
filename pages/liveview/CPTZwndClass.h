/*
 * Holds the pointers to the PTZ panel's widgets; all start null and are set by one setupUi call on
 * a panel. The widgets are parented under that panel, which owns and deletes them; this class
 * deletes nothing.
 */
#pragma once

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QWidget>

class CPTZButtons;

// The PTZ panel's form: pad, speed, lens buttons, the function list and its seven pages.
class CPTZwndClass
{
public:
    // Must run before any field is read; until then every pointer is null.
    void setupUi(QWidget *panel);

    QFrame *framePTZ = nullptr;
    QPushButton *btnMouse = nullptr;
    QFrame *frame = nullptr;
    CPTZButtons *btnptz = nullptr;
    QWidget *soundwnd = nullptr;
    QLabel *labStep = nullptr;
    // Sits beside labStep inside soundwnd.
    QSlider *StepSlider = nullptr;
    QWidget *addwnd = nullptr;
    QPushButton *btnZoomInc = nullptr;
    QPushButton *btnFocusInc = nullptr;
    QPushButton *btnApertureInc = nullptr;
    QWidget *decwnd = nullptr;
    QPushButton *btnZoomDec = nullptr;
    QPushButton *btnFocusDec = nullptr;
    QPushButton *btnApertureDec = nullptr;
    QWidget *btnwnd = nullptr;
    QPushButton *btnMoreFunctions = nullptr;
    // The small button labelled v beside btnMoreFunctions.
    QPushButton *btnicon = nullptr;
    QWidget *cmbwnd = nullptr;
    QComboBox *comFunlist = nullptr;
    // Its page indices follow the order in which setupUi adds the pages, as listed in the comments
    // below.
    QStackedWidget *FunWidget = nullptr;
    // Presets (page 0).
    QWidget *pagePrewset = nullptr;
    QComboBox *comPrewset = nullptr;
    QComboBox *comPrewset2 = nullptr;
    QLineEdit *linePrewset = nullptr;
    QPushButton *btnPrewsetLocate = nullptr;
    QPushButton *btnPrewsetSet = nullptr;
    QPushButton *btnPrewsetBack = nullptr;
    QPushButton *btnPrewsetSave = nullptr;
    QPushButton *btnPrewsetDelete = nullptr;
    // Cruises (page 1).
    QWidget *pageTour = nullptr;
    QComboBox *comTour = nullptr;
    QPushButton *btnTourstart = nullptr;
    QPushButton *btnTourCruise = nullptr;
    // Auto pan, scan, pattern, aux, auto focus (pages 2 to 6).
    QWidget *pagePan = nullptr;
    QPushButton *btnPanstart = nullptr;
    QWidget *pageScan = nullptr;
    QPushButton *btnScanleft = nullptr;
    QPushButton *btnScanright = nullptr;
    QPushButton *btnScanstart = nullptr;
    QWidget *pagePatten = nullptr;
    QComboBox *comPatten = nullptr;
    QPushButton *btnPattenset = nullptr;
    QPushButton *btnPattenstart = nullptr;
    QWidget *pageAux = nullptr;
    QLabel *labAuxOrder = nullptr;
    QLineEdit *lineAuxOrder = nullptr;
    QPushButton *btnOpenAux = nullptr;
    QWidget *pageAutoFous = nullptr;
    QPushButton *btnAutoFous = nullptr;
};
