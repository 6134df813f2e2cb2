#pragma once
// Creates the five worker modules for the router; tests derive from it to put modules with
// handlers of their own in place.

class CLogicMdl;
class CRealPlayMdl;
class CLoginDeviceMdl;
class CConfigureMdl;
class CDevTalkMdl;
class CPlayBackMdl;

class CModuleFactory
{
public:
    virtual ~CModuleFactory();
    virtual CRealPlayMdl *CreateRealPlay(CLogicMdl *router);
    virtual CLoginDeviceMdl *CreateLoginDevice(CLogicMdl *router);
    virtual CConfigureMdl *CreateConfigure(CLogicMdl *router);
    virtual CDevTalkMdl *CreateDevTalk(CLogicMdl *router);
    virtual CPlayBackMdl *CreatePlayBack(CLogicMdl *router);
};
