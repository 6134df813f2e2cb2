#pragma once

class QWidget;

// The page registry's maker of the device list page (page kind 12); the registry passes no parent.
QWidget *CreateDevicesPage(int index = 0, QWidget *parent = nullptr);
