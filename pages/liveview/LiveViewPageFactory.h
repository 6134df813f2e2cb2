#pragma once

class QWidget;

// The page registry's maker of live-view page `pageIndex` (0..3); the registry passes no parent.
// The organisation tree, the view tree and the PTZ panel are put into the page here once they exist.
QWidget *CreateLiveViewPage(int pageIndex, QWidget *parent = nullptr);
