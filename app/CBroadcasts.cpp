/*
 * Attaches the broadcasts to their window as a named child, then finds them again among its direct
 * children.
 */
#include "app/CBroadcasts.h"

CBroadcasts::CBroadcasts(QObject *window) : QObject(window)
{
    setObjectName(QStringLiteral("broadcasts"));
}

CBroadcasts *CBroadcasts::Of(QObject *window)
{
    return window ? window->findChild<CBroadcasts *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}
