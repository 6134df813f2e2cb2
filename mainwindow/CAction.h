#pragma once

#include <QAction>

// A menu action that remembers that it was triggered (the tab-list menus).
class CAction : public QAction
{
    Q_OBJECT
public:
    CAction(QString text, QObject *parent);
    ~CAction() override;
    bool IsTriggered() const { return m_bTriggered; }

private slots:
    void SetTriggeredSlot();

private:
    bool m_bTriggered = false;
};
