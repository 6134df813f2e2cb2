#pragma once

class COrganizationswnd;
class QWidget;

// The page registry's maker of live-view page `pageIndex` (0..3), made in `parent`, the tab's holder
// when the registry has one.
// The page gets its organisation tree here; the view tree and the PTZ panel are put in here once
// they exist.
QWidget *CreateLiveViewPage(int pageIndex, QWidget *parent = nullptr);
// The organisation tree of a page made above; null for any other widget.
COrganizationswnd *LiveViewPageTree(QWidget *page);
