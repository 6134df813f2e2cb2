/*
 * Builds each of the five worker modules with new and hands it the router. The caller takes the
 * returned object, and a derived factory can override any one creator while keeping the others.
 */
#include "engine/CModuleFactory.h"

#include "engine/CConfigureMdl.h"
#include "engine/CDevTalkMdl.h"
#include "engine/CLogicMdl.h"
#include "engine/CLoginDeviceMdl.h"
#include "engine/CPlayBackMdl.h"
#include "engine/CRealPlayMdl.h"

CModuleFactory::~CModuleFactory() = default;

CRealPlayMdl *CModuleFactory::CreateRealPlay(CLogicMdl *router)
{
    return new CRealPlayMdl(router);
}
CLoginDeviceMdl *CModuleFactory::CreateLoginDevice(CLogicMdl *router)
{
    return new CLoginDeviceMdl(router);
}
CConfigureMdl *CModuleFactory::CreateConfigure(CLogicMdl *router)
{
    return new CConfigureMdl(router);
}
CDevTalkMdl *CModuleFactory::CreateDevTalk(CLogicMdl *router)
{
    return new CDevTalkMdl(router);
}
CPlayBackMdl *CModuleFactory::CreatePlayBack(CLogicMdl *router)
{
    return new CPlayBackMdl(router);
}
