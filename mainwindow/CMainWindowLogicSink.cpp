#include "mainwindow/CMainWindowLogicSink.h"

#include "mainwindow/FatherTabWidget.h"

void CMainWindowLogicSink::PtzAnswer(const Inner_Msg_t &request, Inner_Msg_t &reply)
{
    emit m_window->sig_ptzOnLogicMsgAck(request, reply);
}

void CMainWindowLogicSink::NetConfigAnswer(int result, const LOGININFO &login, const VG_NET_CONFIGURE &config)
{
    emit m_window->sig_ChangeDevInfoResult(result, login, config);
}

void CMainWindowLogicSink::NetConfigOverNetAnswer(int result, const LOGININFO &login,
                                                  const VG_CONFIG_NET_COMMON &config)
{
    emit m_window->sig_ChangeOverNetDevInfoResult(result, login, config);
}

void CMainWindowLogicSink::UpgradeAnswer(int result)
{
    emit m_window->sig_UpgradeResult(result);
}

void CMainWindowLogicSink::SearchAnswer(int result, int count, int adapter)
{
    emit m_window->sig_searchResult(result, count, adapter);
}

void CMainWindowLogicSink::CloudAnswer(int id, int result)
{
    emit m_window->sig_VennResult(id, result);
}

void CMainWindowLogicSink::CloudDeviceState(int state)
{
    emit m_window->sig_DevStutasResult(state);
}

void CMainWindowLogicSink::OlvarLoginAnswer(int loggedIn, int result)
{
    emit m_window->sig_OlvarLoginResult(loggedIn, result);
}

void CMainWindowLogicSink::DeviceUpdated(long devId)
{
    emit m_window->sig_UpdateDevice(devId);
}

void CMainWindowLogicSink::Volume(int level)
{
    emit m_window->sig_setVoice(level);
}

void CMainWindowLogicSink::Colour(int brightness, int contrast, int saturation, int hue)
{
    emit m_window->sig_setColor(brightness, contrast, saturation, hue);
}

void CMainWindowLogicSink::ReplayChange(int value, bool on)
{
    emit m_window->sig_ReplayChange(value, on);
}

void CMainWindowLogicSink::ReplayPosition(int value, int pos, long time)
{
    emit m_window->sig_ReplayPos(value, pos, time);
}

void CMainWindowLogicSink::Tip(const QString &text, bool show, int type)
{
    m_window->showTipMessage(text, show, type);
}

void CMainWindowLogicSink::WindowMessage(int wnd, int type, const QString &text)
{
    m_window->SetWndMessage(wnd, type, text);
}

void CMainWindowLogicSink::OperationLog(const Inner_Msg_t &msg)
{
    m_window->InsertOperateInfo(msg);
}

void CMainWindowLogicSink::AlarmLog(const Inner_Msg_t &msg)
{
    m_window->InsertAlarmInfo(msg);
}

void CMainWindowLogicSink::LogRecords(const std::vector<Inner_Msg_t> &msgs)
{
    m_window->InsertLogRecords(msgs);
}
