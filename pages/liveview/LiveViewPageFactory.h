#pragma once

class COrganizationswnd;
class QWidget;

// The page registry's maker of live-view page `pageIndex` (0..3); the registry passes no parent.
// The page gets its organisation tree here; the view tree and the PTZ panel are put in here once
// they exist.
QWidget *CreateLiveViewPage(int pageIndex, QWidget *parent = nullptr);
// The organisation tree of a page made above; null for any other widget.
COrganizationswnd *LiveViewPageTree(QWidget *page);
