#pragma once

class QWidget;

// The page registry's maker of the device list page (page kind 12), inside `parent` when given.
QWidget *CreateDevicesPage(int index = 0, QWidget *parent = nullptr);
