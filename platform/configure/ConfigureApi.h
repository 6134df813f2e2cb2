#pragma once

#include <QString>
#include <cstdint>

class QRect;
class QWidget;

// The remote-configuration screens. They never reach a device themselves: every read and write
// goes through the two callbacks that the program hands over, with the program's configuration
// command numbers and buffers. Command 0 of the get callback is the 48-byte login block; of the
// set callback, -1 logs the device in again, 150 opens (fifth argument not 0, buffer: the preview
// widget, a video window of the program's renderer; a fifth argument other than 1 is a draw-back
// pair allocated with new that the program takes over) or closes (0) the preview, 151 upgrades the firmware (fifth argument: the file path as
// a NUL-terminated text, 0 for the server's version). GUI thread only, except Configure_UpgradePos.
using ConfigureGetCallback = int (*)(int command, int channel, int third, void *buffer, void *user, int sixth);
using ConfigureSetCallback = int (*)(int command, int channel, void *buffer, void *user, intptr_t fifth);

int Configure_Language(const QString &label);
int Configure_Init(QWidget *host);
int Configure_SetCallbackFunc(void *getCallback, void *setCallback, uintptr_t user);
int Configure_IP(int connectType, const QString &address);
int Configure_Refresh();
int Configure_MoveWindow(QRect *rect, bool show);
int Configure_UpgradePos(int position, int total);
int Configure_UnInit();

// The screen's window, for tests and screenshots; null before Configure_Init.
QWidget *Configure_Window();
