/*
 * Draws I420 pictures into the frame buffer of the window that a handle names. Init turns a widget
 * or a raw handle into that handle, records the picture size and calls initTarget, which binds the
 * target and records the origin of the window's monitor. Reposition uses that origin to express
 * the window's geometry in monitor coordinates. RenderPicture runs Init again when the size
 * changes or no target is bound, drops pictures for hidden or off-monitor windows, and passes the
 * picture, an optional source rectangle and the overlay to the target's Store. Render wraps
 * tightly packed planes as a picture.
 */
#include "decode/DDrawRander.h"

#include <QWidget>
#include <QtDebug>

#include "decode/CMonitorManager.h"
#include "platform/ddraw/FrameTarget.h"
#include "platform/ddraw/FrameWindow.h"
#include "platform/ddraw/FrameWindowTable.h"

DDrawRander::DDrawRander() = default;

DDrawRander::~DDrawRander()
{
    Release();
}

int DDrawRander::Init(int reserved, void *window, int width, int height, bool isWidget)
{
    this->reserved = reserved;
    if (isWidget) {
        FrameWindow *frameWindow = FrameWindow::FromObject(static_cast<QWidget *>(window));
        // A widget without a frame window leaves the handle 0, so initTarget finds no target and
        // Init returns -1.
        hwnd = frameWindow ? frameWindow->Handle() : 0;
    } else {
        hwnd = reinterpret_cast<intptr_t>(window);
    }
    videoWidth = width;
    videoHeight = height;
    // At this point the target is still the previous one, if any, and the origin is the one
    // initTarget last recorded (0, 0 before the first lookup).
    Reposition();
    const int result = initTarget();
    qDebug("initDirectDraw()  %d", result);
    return result;
}

int DDrawRander::initTarget()
{
    // Releasing first means a failed lookup leaves no stale target bound.
    Release();
    CMonitorManager *monitors = CMonitorManager::GetInstance();
    monitors->Enumerate();
    const MonitorDevice *device = nullptr;
    // Only the origin is kept; the device itself is not used further.
    monitors->GetWindowMonitor(hwnd, &device, &originX, &originY);
    target = FrameWindowTable::Find(hwnd);
    return target ? 0 : -1;
}

int DDrawRander::Release()
{
    target.reset();
    return 0;
}

int DDrawRander::Reposition()
{
    // Looking the handle up directly lets this work before a target is bound.
    const auto window = target ? target : FrameWindowTable::Find(hwnd);
    if (!window)
        return -1;
    const QRect rect = window->Geometry().translated(-originX, -originY);
    // Unchanged geometry returns 0 even while no target is bound.
    if (rect == windowRect)
        return 0;
    windowRect = rect;
    const int right = rect.left() + rect.width(), bottom = rect.top() + rect.height();
    // Fails when the whole rectangle lies above and left of the monitor origin. For example, left
    // -800, top -600 and size 640x480 give right -160 and bottom -120, so it returns -1. The
    // rectangle is still recorded, so a repeat with the same geometry returns 0 at the check
    // above.
    if (rect.left() <= 0 && rect.top() <= 0 && right <= 0 && bottom <= 0)
        return -1;
    return target ? 0 : -1;
}

int DDrawRander::Render(const uint8_t *y, const uint8_t *u, const uint8_t *v, int width, int height,
                        const DisplayRegion *region)
{
    I420Picture picture;
    picture.y = y;
    picture.u = u;
    picture.v = v;
    picture.width = width;
    picture.height = height;
    picture.yStride = width;
    picture.uStride = picture.vStride = I420Picture::ChromaWidth(width);
    return RenderPicture(picture, region);
}

int DDrawRander::RenderPicture(const I420Picture &picture, const DisplayRegion *region)
{
    if (!picture.IsValid())
        return 0;
    if (picture.width != videoWidth || picture.height != videoHeight || !target) {
        Release();
        videoWidth = picture.width;
        videoHeight = picture.height;
        // The widget was already resolved to a handle, so the handle is passed as a raw window.
        if (Init(reserved, reinterpret_cast<void *>(hwnd), picture.width, picture.height, false) != 0)
            return -1;
    }
    // Hidden, minimised or closed windows drop pictures without error.
    if (!target->IsShown())
        return 0;
    // A window that is off its monitor, gone or of zero size drops the picture without an error.
    if (Reposition() < 0 || windowRect.isEmpty())
        return 0;
    QRect source;
    if (region)
        source = QRect(QPoint(region->left, region->top), QPoint(region->right - 1, region->bottom - 1));
    return target->Store(converter, picture, source, Overlay()) ? 0 : -1;
}

void DDrawRander::SetDrawRect(bool draw, int x1, int y1, int x2, int y2)
{
    drawRect = draw;
    rectFrom = QPoint(x1, y1);
    rectTo = QPoint(x2, y2);
}

void DDrawRander::GetWindowSize(int *width, int *height)
{
    // This is the size Reposition last recorded, empty until it first found the window.
    if (width)
        *width = windowRect.width();
    if (height)
        *height = windowRect.height();
}

void DDrawRander::SetDrawBack(DrawBackCallback callback, long user)
{
    drawBack = callback;
    drawBackUser = user;
}
