#pragma once
// The router: the GUI's only entry into the logic layer, owner of the five worker modules,
// and the hop every module message passes through.

#include "app/ILogicRouter.h"
#include "engine/CProcessBase.h"

class CModuleFactory;
class CRealPlayMdl;
class CLoginDeviceMdl;
class CConfigureMdl;
class CDevTalkMdl;
class CPlayBackMdl;

class CLogicMdl : public CProcessBase, public ILogicRouter
{
public:
    // The factory is only used during construction; null means the real modules.
    explicit CLogicMdl(CModuleFactory *factory = nullptr);
    ~CLogicMdl() override;
    // The program's router, for CAppContext::SetLogicRouterFactory.
    static ILogicRouter *CreateRouter();

    void SetGuiCallback(GuiMsgCallback callback, void *user) override;
    void PostGuiMessage(const Inner_Msg_t *message) override;
    void StopAll();

    static int ModuleForMessage(int msgId);

    CRealPlayMdl *RealPlayMdl() const { return m_pRealPlayMdl; }
    CLoginDeviceMdl *LoginDeviceMdl() const { return m_pLoginDeviceMdl; }
    CConfigureMdl *ConfigureMdl() const { return m_pConfigureMdl; }
    CDevTalkMdl *DevTalkMdl() const { return m_pDevTalkMdl; }
    CPlayBackMdl *PlayBackMdl() const { return m_pPlayBackMdl; }

protected:
    int OnRawMessage(const Inner_Msg_Envelope_t *envelope) override;
    int OnRequest(const Inner_Msg_Envelope_t *envelope) override;
    int OnNotify(const Inner_Msg_Envelope_t *envelope) override;
    int OnReply(const Inner_Msg_Envelope_t *reply, const Inner_Msg_Envelope_t *request) override;

private:
    CProcessBase *ModuleById(int id) const;

    CRealPlayMdl *m_pRealPlayMdl = nullptr;
    CLoginDeviceMdl *m_pLoginDeviceMdl = nullptr;
    CConfigureMdl *m_pConfigureMdl = nullptr;
    CDevTalkMdl *m_pDevTalkMdl = nullptr;
    CPlayBackMdl *m_pPlayBackMdl = nullptr;
    GuiMsgCallback m_pfnGuiCallback = nullptr;
    std::mutex m_guiMutex;
    void *m_pGuiUser = nullptr;
};
