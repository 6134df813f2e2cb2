#pragma once

#include <QObject>
#include <QPoint>
#include <QVector>

class CTabWindowBase;
class ChildTabWidget;

// The main window and its 17 detached windows as one set of tabs: finds an open page in any of
// them, moves torn-off tabs between them and keeps the open-tab count of all of them true.
// The detached windows are made hidden, without parent, and live as long as the family.
// GUI thread only.
class CTabFamily : public QObject
{
    Q_OBJECT
public:
    explicit CTabFamily(CTabWindowBase *main, QObject *parent = nullptr);
    ~CTabFamily() override;

    CTabWindowBase *Main() const { return m_pMain; }
    ChildTabWidget *Detached(int index) const { return m_listDetached.value(index); }
    int DetachedCount() const { return m_listDetached.size(); }

    // Tabs open in all windows; also written to the context's open-tab count.
    int OpenTabs() const;
    bool TabFound() const { return m_bTabFound; }
    void ClearTabFound() { m_bTabFound = false; }

public slots:
    // Activates the first tab of this page name: main window first, then the visible detached
    // windows; sets the tab-found flag.
    void slo_tabown(QString title);
    // Live pages: marks which of the four are open; with all four open activates live page 1 and
    // sets the tab-found flag.
    void slo_previewown(QString prefix);
    // A tab torn off the main window's bar, dropped at the global point p.
    void sloself_tabDrag(int index, QPoint p);
    // A tab torn off the sending detached window.
    void slo_tabDrag(int index, QPoint p);
    // As slo_tabDrag, with the source named.
    void DropFromDetached(CTabWindowBase *source, int index, QPoint p);

private:
    bool activateIn(CTabWindowBase *window, const QString &title);
    bool activateAnywhere(const QString &title);
    bool openAnywhere(const QString &title) const;
    // Moves the tab into a detached window chosen for the drop point; false when none took it.
    bool dropOnDetached(CTabWindowBase *source, int index, const QPoint &p, bool activateNew);
    void takeToFront(CTabWindowBase *target, CTabWindowBase *source, int index);
    int stripHeight() const;
    void recount() const;

    CTabWindowBase *m_pMain;
    QVector<ChildTabWidget *> m_listDetached;
    bool m_bTabFound = false;
};
