#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

class CEditDelegate;
class CPasswordlineEdit;
class CSearchEdit;
class CUserDeviceTree;
class CUsertreewidget;
class FlowLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QTreeWidgetItem;

// The users and roles page (page kind 11): the roles with their users in a tree, the info view
// of the selected one, and the edit view that changes or adds a role or a user with its menu and
// channel rights. It writes the user and role stores itself; what it stores takes effect at the
// next login. GUI thread only.
class CUsersWidget : public QWidget
{
    Q_OBJECT
public:
    enum Mode { MODE_NONE = 0, MODE_EDIT_ROLE = 1, MODE_EDIT_USER = 2, MODE_ADD_ROLE = 3, MODE_ADD_USER = 4 };
    enum { KINDS = 5 };

    explicit CUsersWidget(QWidget *parent = nullptr);
    ~CUsersWidget() override;

    void LoadUserTree();
    void SelectChannelTab(int kind);

    // The stored form of the mask of the ticked menu boxes, for the name in the name field.
    QString BuildMenuRight() const;
    static void MenuRightFromText(int &mask, const QString &text);
    void CollectChannelRights(QMap<QString, QString> &map) const;

    int EditMode() const { return m_nMode; }
    bool PlaceholderSet() const { return m_bPlaceholder; }
    const QList<QCheckBox *> &MenuBoxes() const { return m_menuBoxes; }
    const QList<QLabel *> &InfoLabels() const { return m_infoLabels; }
    CUsertreewidget *Tree() const { return m_userstree; }
    // Only the first tree of each view is made with the page; the others when first needed.
    CUserDeviceTree *InfoTree(int kind);
    CUserDeviceTree *EditTree(int kind);
    CEditDelegate *Delegate() const { return m_delegate; }
    // The channel trees follow the main window's device and group broadcasts.
    void FollowMainWindow(QObject *mainWindow);

public slots:
    void Updatewidget();
    void Updatewidgetedit();
    void addRole();
    void addUser();
    void Updatelistcheck(int);
    void stateCheckAll();
    void onStateChanged(int state);
    void GradeChanged(const QString &text);
    void clearPassword();
    void btnclick();
    void save();
    void quit();
    void deleteRoleOrUser();
    void slo_drop(QTreeWidgetItem *userItem, QTreeWidgetItem *roleItem);

private:
    void BuildForm();
    QWidget *BuildInfoPage();
    QWidget *BuildEditPage();
    QWidget *BuildChannelFrame(int view, int trees);
    CUserDeviceTree *AddChannelTree(int view, int kind);
    void BuildTrees(int view, int upTo);
    void ShowEditPage();
    void SetTexts();
    QTreeWidgetItem *NewTreeItem(const QString &name, const QString &icon) const;
    void ShowUserWidgets(bool show);
    void ClearMenuBoxes();
    void AddMenuBox(int bit, const char *key, bool ticked);
    void AddMenuBoxes(int offered, bool roleIsAdmin, int ticked);
    void FillRoleBox(const QString &current);
    void EnableEditFields(bool enable);
    void LeaveEditView();
    // Store result of a save: true when stored; otherwise the operator is told.
    bool Stored(int result);
    bool SaveRole();
    bool SaveUser();

    QWidget *m_wndLeftContainer;
    QLabel *m_labTitle;
    QPushButton *m_btnAddRole;
    QPushButton *m_btnAddUser;
    QPushButton *m_btnDel;
    CSearchEdit *m_lineSearch;
    CUsertreewidget *m_userstree;
    CEditDelegate *m_delegate;
    QLabel *m_labTitle_2;
    QStackedWidget *m_stackedRight;
    // info view
    QLabel *m_labName_1;
    QLabel *m_linename_1;
    QLabel *m_labRole_1;
    QLabel *m_lineRole_1;
    QLabel *m_labRemake_1;
    QLabel *m_lineRemark_1;
    QLabel *m_labMenuRight_1;
    QWidget *m_wndRight_1;
    QLabel *m_labChannel_1;
    // edit view
    QLabel *m_labName_2;
    QLineEdit *m_lineName_2;
    QLabel *m_labRole_2;
    QComboBox *m_comRole_2;
    QLabel *m_labPassword_2;
    CPasswordlineEdit *m_linePassword_2;
    QLabel *m_labGrade_2[3];
    QLabel *m_labConfirm_2;
    CPasswordlineEdit *m_lineConfirm_2;
    QLabel *m_labRemark_2;
    QTextEdit *m_lineRemark_2;
    QLabel *m_labMenuRight_2;
    QCheckBox *m_checkRightAll_2;
    QWidget *m_wndRight_2;
    QLabel *m_labChannel_2;
    QPushButton *m_btnSave;
    QPushButton *m_btnCancel;
    QPushButton *m_infoTabs[KINDS] = {};
    QPushButton *m_editTabs[KINDS] = {};
    CUserDeviceTree *m_infoTrees[KINDS] = {};
    CUserDeviceTree *m_editTrees[KINDS] = {};
    QStackedWidget *m_stackedChannel_1;
    QStackedWidget *m_stackedChannel_2;
    // What the trees made late take up: the main window they follow, the info view's last channels.
    QPointer<QObject> m_mainWindow;
    QMap<QString, QString> m_infoChannels;
    bool m_infoLoaded = false;

    QList<QLabel *> m_infoLabels;
    QList<QCheckBox *> m_menuBoxes;
    FlowLayout *m_infoFlow;
    FlowLayout *m_editFlow;
    QMap<QString, QString> m_allMap;
    QMap<QString, QString> m_noneMap;
    bool m_bPlaceholder = false;
    int m_nMode = MODE_NONE;
    int m_nGrade = 0;
};
