/*
 * Shows the roles and their users in a tree and lets them be viewed, added, edited, deleted and
 * moved, reading and writing them through XMLRoleInfo and XMLUserInfo. Choosing a tree item fills
 * the info page (stack index 0) with the record's remark, its menu rights as labels and its
 * channel rights. Adding or editing switches to the edit page (index 1), disables the tree pane
 * and sets m_nMode, which save() uses to pick SaveRole or SaveUser. Each page has a column of
 * channel tabs beside a stack of per-kind CUserDeviceTree widgets; BuildTrees makes these on
 * demand and SelectChannelTab keeps both pages on the same tab. Menu rights are a bit mask over
 * kMenuBits, turned into check boxes for editing and back into a stored string through UserRights.
 */
#include "pages/users/CUsersWidget.h"

#include "app/AppStartup.h"
#include "app/CAppContext.h"
#include "model/StoreResult.h"
#include "model/UserRights.h"
#include "model/XMLRoleInfo.h"
#include "model/XMLUserInfo.h"
#include "pages/users/CUserDeviceTree.h"
#include "pages/users/LoginText.h"
#include "pages/users/PasswordRules.h"
#include "widgets/CEditDelegate.h"
#include "widgets/CPasswordlineEdit.h"
#include "widgets/CSearchEdit.h"
#include "widgets/CUsertreewidget.h"
#include "widgets/FlowLayout.h"
#include "widgets/InformationBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// One menu right: its bit in the mask, its translation key, and whether the page shows it at all;
// bits with offered false never become info labels or edit boxes.
struct MenuBit
{
    int bit;
    const char *key;
    bool offered;
};

// Every menu right in the order of the mask; the page offers them in this order too.
const MenuBit kMenuBits[] = {
    {0x8000, "User.Live view", true},
    {0x4000, "User.Playback", true},
    {0x2000, "User.event", true},
    {0x1000, "User.Access", false},
    {0x0800, "User.Intercom", false},
    {0x0400, "User.Video Wall", false},
    {0x0200, "User.People Counting", false},
    {0x0100, "User.Log", true},
    {0x0080, "User.Devices", true},
    {0x0040, "User.Devices CFG", true},
    {0x0020, "User.Event Config", true},
    {0x0010, "User.Toue&Task", true},
    {0x0008, "User.Record Plan", true},
    {0x0004, "User.User", true},
    {0x0002, "User.System Config", true},
    {0x0001, "User.E-Map", true},
};

// Translation keys of the channel tab buttons, indexed by kind like the tree stacks.
const char *const kTabKeys[CUsersWidget::KINDS] = {"User.Preview", "User.Playback", "User.Backup", "User.PTZ",
                                                   "User.E_focus"};
// Parts of the object names of each kind's tab button and trees, e.g. "btnPlayback_2" for the edit
// view's Playback tab.
const char *const kTabNames[CUsersWidget::KINDS] = {"Preview", "Playback", "Backup", "PTZ", "Efocus"};

// Titles are indented by padding with spaces before the translated text: title(5, key) gives five
// spaces and then the text.
QString title(int spaces, const char *key)
{
    return QString(spaces, QLatin1Char(' ')) + LoginText(key);
}

QLabel *newLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QPushButton *newButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    return button;
}

// Widgets made late join the end of the window's focus chain: Tab reaches the block's widgets
// right after `after`, where the form's order had them.
void PlaceInTabOrder(QWidget *after, QWidget *block)
{
    QList<QWidget *> focusable;
    // The walk starts at the block and follows the focus chain for as long as it stays inside the
    // block, so it collects the block's widgets in chain order; widgets with NoFocus, the block
    // itself included, are left out.
    for (QWidget *w = block; w == block || block->isAncestorOf(w); w = w->nextInFocusChain())
        if (w->focusPolicy() != Qt::NoFocus)
            focusable << w;
    // Each widget is chained after the one before it, so the block keeps its inner order behind
    // `after`.
    for (QWidget *w : focusable) {
        QWidget::setTabOrder(after, w);
        after = w;
    }
}

// Wraps the out-parameter lookup of a user's channel rights so it can be used as a value.
QMap<QString, QString> userChannels(const QString &name)
{
    QMap<QString, QString> map;
    XMLUserInfo::GetUserChannelRights(map, name);
    return map;
}

QMap<QString, QString> roleChannels(const QString &name)
{
    QMap<QString, QString> map;
    XMLRoleInfo::GetRoleChannelRights(map, name);
    return map;
}

// A user's role name, found through the role id stored with the user.
QString roleOfUser(const QString &user)
{
    return XMLRoleInfo::GetRoleNameById(XMLUserInfo::GetUserRoleId(user));
}

// The name checks of a save, in order: empty, then taken by another record.
bool nameAccepted(const QString &name, const QString &oldName, bool adding, QString (*idOf)(const QString &),
                  const char *emptyKey, const char *takenKey)
{
    // An empty name would find the first record: it is refused as empty, not as taken.
    if (name.isEmpty()) {
        InformationBox::Show(LoginText(emptyKey));
        return false;
    }
    // A name counts as taken when idOf finds a record for it. On an edit that keeps its own name,
    // that record is the one being edited, and `name != oldName` lets it pass. E.g. renaming role
    // "A" to "A" passes, renaming it to an existing "B" is refused, and adding "A" is refused.
    if (!idOf(name).isEmpty() && (adding || name != oldName)) {
        InformationBox::Show(LoginText(takenKey));
        return false;
    }
    return true;
}
} // namespace

CUsersWidget::CUsersWidget(QWidget *parent) : QWidget(parent)
{
    // BuildForm makes every widget the rest of the constructor touches, so it has to run first.
    BuildForm();
    m_allMap = UserRights::AdminChannelMap();
    m_noneMap = UserRights::NoChannelMap();

    // The flow layouts hold the info view's menu-right labels and the edit view's menu check
    // boxes, each placed in a fixed 120x23 cell.
    m_infoFlow = new FlowLayout(m_wndRight_1, -1, -1, -1);
    m_editFlow = new FlowLayout(m_wndRight_2, -1, -1, -1);
    for (FlowLayout *flow : {m_infoFlow, m_editFlow}) {
        flow->setContentsMargins(0, 0, 0, 0);
        flow->setFixedItemSize(QSize(120, 23));
    }

    const CAppContext *context = CAppContext::GetInstance();
    setStyleSheet(
        AppStartup::LoadSheet(context->m_strQssDir, QStringLiteral("/usersheet.qss"), context->m_strResourceDir));

    // Tristate lets the check-all box show a partial tick when only some menu boxes are ticked.
    m_checkRightAll_2->setTristate(true);
    // One validator object, parented to the page, filters both password fields.
    QValidator *validator = PasswordRules::NewValidator(this);
    m_linePassword_2->setValidator(validator);
    m_lineConfirm_2->setValidator(validator);
    SetTexts();

    m_userstree->setHeaderHidden(true);
    m_userstree->setMouseTracking(true);
    m_delegate = new CEditDelegate(m_userstree);
    m_userstree->setItemDelegateForColumn(0, m_delegate);
    // The delegate's edit signal opens the edit view for the current item, and its click signal
    // shows that item in the info view.
    connect(m_delegate, &CEditDelegate::edit, this, &CUsersWidget::Updatewidgetedit);
    connect(m_delegate, &CEditDelegate::click, this, &CUsersWidget::Updatewidget);
    // The first load needs the maps, flows, tabs and texts above, because it ends in Updatewidget,
    // which fills the info view.
    LoadUserTree();
    m_lineSearch->setTreeWidget(m_userstree);

    connect(m_btnAddRole, &QPushButton::clicked, this, &CUsersWidget::addRole);
    connect(m_btnAddUser, &QPushButton::clicked, this, &CUsersWidget::addUser);
    connect(m_btnDel, &QPushButton::clicked, this, &CUsersWidget::deleteRoleOrUser);
    connect(m_btnSave, &QPushButton::clicked, this, &CUsersWidget::save);
    connect(m_btnCancel, &QPushButton::clicked, this, &CUsersWidget::quit);
    // The role box drives the edit view's menu boxes and channel trees. FillRoleBox blocks its
    // signals, so only a change of role made in the box itself reaches Updatelistcheck this way.
    connect(m_comRole_2, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CUsersWidget::Updatelistcheck);
    connect(m_checkRightAll_2, &QCheckBox::stateChanged, this, &CUsersWidget::onStateChanged);
    connect(m_linePassword_2, &QLineEdit::textChanged, this, &CUsersWidget::GradeChanged);
    // Focusing either password field clears a loaded stored password; see clearPassword.
    connect(m_linePassword_2, &CPasswordlineEdit::sig_focusIn, this, &CUsersWidget::clearPassword);
    connect(m_lineConfirm_2, &CPasswordlineEdit::sig_focusIn, this, &CUsersWidget::clearPassword);
    connect(m_userstree, &CUsertreewidget::sig_drop, this, &CUsersWidget::slo_drop);
}

CUsersWidget::~CUsersWidget() = default;

// The main window is kept for trees made later by AddChannelTree; trees already made are told now.
void CUsersWidget::FollowMainWindow(QObject *mainWindow)
{
    m_mainWindow = mainWindow;
    for (CUserDeviceTree *tree : m_infoTrees)
        if (tree)
            tree->FollowMainWindow(mainWindow);
    for (CUserDeviceTree *tree : m_editTrees)
        if (tree)
            tree->FollowMainWindow(mainWindow);
}

// Returns the info view's tree of `kind`, first making it and every tree of a lower kind.
CUserDeviceTree *CUsersWidget::InfoTree(int kind)
{
    BuildTrees(1, kind);
    return m_infoTrees[kind];
}

CUserDeviceTree *CUsersWidget::EditTree(int kind)
{
    BuildTrees(2, kind);
    return m_editTrees[kind];
}

// ---- form

void CUsersWidget::BuildForm()
{
    setObjectName(QStringLiteral("CUser"));
    resize(965, 662);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(0);

    m_wndLeftContainer = new QWidget(this);
    m_wndLeftContainer->setObjectName(QStringLiteral("wndLeftContainer"));
    m_wndLeftContainer->setMaximumWidth(200);
    auto *left = new QVBoxLayout(m_wndLeftContainer);
    left->setContentsMargins(0, 0, 0, 0);
    m_labTitle = newLabel("labTitle", m_wndLeftContainer);
    m_labTitle->setMinimumHeight(40);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->setContentsMargins(8, 8, 8, 8);
    m_btnAddRole = newButton(QStringLiteral("btnAddRole"), m_wndLeftContainer);
    m_btnAddUser = newButton(QStringLiteral("btnAddUser"), m_wndLeftContainer);
    m_btnDel = newButton(QStringLiteral("btnDel"), m_wndLeftContainer);
    for (QPushButton *button : {m_btnAddRole, m_btnAddUser, m_btnDel}) {
        button->setMaximumSize(18, 18);
        row->addWidget(button);
    }
    m_lineSearch = new CSearchEdit(m_wndLeftContainer);
    m_lineSearch->setObjectName(QStringLiteral("lineSearch"));
    m_lineSearch->setMinimumHeight(23);
    row->addWidget(m_lineSearch);
    m_userstree = new CUsertreewidget(m_wndLeftContainer);
    m_userstree->setObjectName(QStringLiteral("userstree"));
    left->addWidget(m_labTitle);
    left->addLayout(row);
    left->addWidget(m_userstree);

    auto *right = new QWidget(this);
    right->setObjectName(QStringLiteral("wndRightContainer"));
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_labTitle_2 = newLabel("labTitle_2", right);
    m_labTitle_2->setMinimumHeight(40);
    // The info page goes in first, so it is index 0 and the edit page is index 1; Updatewidget,
    // ShowEditPage and LeaveEditView rely on these indexes.
    m_stackedRight = new QStackedWidget(right);
    m_stackedRight->setObjectName(QStringLiteral("stackedRight"));
    m_stackedRight->addWidget(BuildInfoPage());
    m_stackedRight->addWidget(BuildEditPage());
    rightLayout->addWidget(m_labTitle_2);
    rightLayout->addWidget(m_stackedRight, 1);

    grid->addWidget(m_wndLeftContainer, 0, 0);
    grid->addWidget(right, 0, 1);
    grid->setColumnStretch(1, 4);
}

// The frame of a view's channel tabs with the trees of the first `trees` kinds.
QWidget *CUsersWidget::BuildChannelFrame(int view, int trees)
{
    // View 1 is the info page and view 2 the edit page; every per-view member is picked by this
    // number.
    QPushButton **tabs = view == 1 ? m_infoTabs : m_editTabs;
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("frame_%1").arg(view));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto *layout = new QHBoxLayout(frame);
    auto *buttons = new QVBoxLayout;
    auto *stack = new QStackedWidget(frame);
    // The stack is stored before the loop below because AddChannelTree adds each tree to the
    // stored stack.
    stack->setObjectName(QStringLiteral("stackedChannel_%1").arg(view));
    (view == 1 ? m_stackedChannel_1 : m_stackedChannel_2) = stack;
    // The trees have the same size hints: with the first one in it the stack lays out as with all.
    for (int kind = 0; kind < KINDS; ++kind) {
        tabs[kind] = newButton(QStringLiteral("btn%1_%2").arg(QLatin1String(kTabNames[kind])).arg(view), frame);
        tabs[kind]->setMinimumHeight(40);
        if (view == 2)
            tabs[kind]->setMinimumWidth(109);
        tabs[kind]->setText(LoginText(kTabKeys[kind]));
        // Only Preview and Playback are offered.
        if (kind >= 2)
            tabs[kind]->hide();
        connect(tabs[kind], &QPushButton::clicked, this, &CUsersWidget::btnclick);
        buttons->addWidget(tabs[kind]);
        if (kind < trees)
            AddChannelTree(view, kind);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(stack, 1);
    return frame;
}

// The tree goes into its stack as page `kind`: the trees of lower kinds are there already.
CUserDeviceTree *CUsersWidget::AddChannelTree(int view, int kind)
{
    auto *tree = new CUserDeviceTree;
    tree->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(kTabNames[kind])).arg(view));
    (view == 1 ? m_stackedChannel_1 : m_stackedChannel_2)->addWidget(tree);
    (view == 1 ? m_infoTrees : m_editTrees)[kind] = tree;
    // A tree made after FollowMainWindow has run follows the main window here; one made before is
    // reached by FollowMainWindow's own loop.
    if (m_mainWindow)
        tree->FollowMainWindow(m_mainWindow);
    return tree;
}

// Each tree with its view, header and search field cost the page's open a few milliseconds to make
// and to polish, ten of them: the trees of tabs not chosen yet and the edit view's, which shows only
// when a role or user is added or edited, are made when first needed. An info tree takes up the
// view's last load; the edit view's are loaded by what opens it.
void CUsersWidget::BuildTrees(int view, int upTo)
{
    QStackedWidget *stack = view == 1 ? m_stackedChannel_1 : m_stackedChannel_2;
    // Starting at the stack's count skips the kinds already made: with only kind 0 built,
    // BuildTrees(1, 2) adds kinds 1 and 2, and a second call with 2 adds nothing.
    for (int kind = stack->count(); kind <= upTo && kind < KINDS; ++kind) {
        CUserDeviceTree *tree = AddChannelTree(view, kind);
        // The new tree is placed in Tab order right after its own tab button instead of at the end
        // of the window's chain. A new info tree then gets the channels the info view showed last,
        // as if it had been there when Updatewidget loaded them; before the first load there is
        // nothing to give it.
        PlaceInTabOrder((view == 1 ? m_infoTabs : m_editTabs)[kind], tree);
        if (view == 1 && m_infoLoaded)
            tree->LoadChannelRights(kind, 0, m_infoChannels, m_infoChannels);
    }
}

void CUsersWidget::ShowEditPage()
{
    // Every edit tree is made before the page shows, because the edit paths load and read all
    // kinds.
    BuildTrees(2, KINDS - 1);
    m_stackedRight->setCurrentIndex(1);
    // The tree pane is disabled while editing. SaveRole and SaveUser read the tree's current item
    // as the record being edited, so it must not change until the edit view is left.
    m_wndLeftContainer->setEnabled(false);
}

QWidget *CUsersWidget::BuildInfoPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    auto *grid = new QGridLayout(page);
    grid->setSpacing(6);
    grid->setContentsMargins(50, 11, 20, 11);
    m_labName_1 = newLabel("labName_1", page);
    m_linename_1 = newLabel("linename_1", page);
    m_labRole_1 = newLabel("labRole_1", page);
    m_labRole_1->setMinimumWidth(100);
    m_lineRole_1 = newLabel("lineRole_1", page);
    m_lineRole_1->setFixedHeight(25);
    m_labRemake_1 = newLabel("labRemake_1", page);
    m_lineRemark_1 = newLabel("lineRemark_1", page);
    m_lineRemark_1->setFixedHeight(25);
    m_labMenuRight_1 = newLabel("labMenuRight_1", page);
    m_labMenuRight_1->setMinimumHeight(23);
    m_wndRight_1 = new QWidget(page);
    m_wndRight_1->setObjectName(QStringLiteral("wndRight_1"));
    m_labChannel_1 = newLabel("labChannel_1", page);
    // Only the first kind's tree is made with the page; BuildTrees adds the rest when a tab or
    // caller needs them.
    QWidget *frame = BuildChannelFrame(1, 1);
    frame->setMaximumWidth(500);
    grid->addWidget(m_labName_1, 0, 0);
    grid->addWidget(m_linename_1, 0, 1);
    grid->addWidget(m_labRole_1, 0, 3);
    grid->addWidget(m_lineRole_1, 0, 4);
    grid->setColumnStretch(5, 1);
    grid->addWidget(m_labRemake_1, 1, 0);
    grid->addWidget(m_lineRemark_1, 1, 1);
    grid->addWidget(m_labMenuRight_1, 2, 0, Qt::AlignTop);
    grid->addWidget(m_wndRight_1, 2, 1, 1, 5);
    grid->addWidget(m_labChannel_1, 3, 0, Qt::AlignTop);
    grid->addWidget(frame, 3, 1, 1, 5);
    grid->setRowStretch(3, 1);
    return page;
}

QWidget *CUsersWidget::BuildEditPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page_2"));
    auto *grid = new QGridLayout(page);
    grid->setSpacing(6);
    grid->setContentsMargins(50, 11, 20, 11);
    m_labName_2 = newLabel("labName_2", page);
    m_lineName_2 = new QLineEdit(page);
    m_lineName_2->setObjectName(QStringLiteral("lineName_2"));
    m_lineName_2->setFixedWidth(150);
    m_labRole_2 = newLabel("labRole_2", page);
    m_labRole_2->setMaximumWidth(60);
    m_comRole_2 = new QComboBox(page);
    m_comRole_2->setObjectName(QStringLiteral("comRole_2"));
    m_comRole_2->setFixedWidth(150);
    m_labPassword_2 = newLabel("labPassword_2", page);
    m_linePassword_2 = new CPasswordlineEdit(page);
    m_linePassword_2->setObjectName(QStringLiteral("linePassword_2"));
    m_linePassword_2->setFixedWidth(150);
    // Three labels show the password grade; they are named labGrade1_2 to labGrade3_2.
    for (int i = 0; i < 3; ++i) {
        m_labGrade_2[i] = newLabel(QStringLiteral("labGrade%1_2").arg(i + 1).toLatin1().constData(), page);
        m_labGrade_2[i]->setFixedSize(50, 10);
    }
    m_labConfirm_2 = newLabel("labConfirm_2", page);
    m_lineConfirm_2 = new CPasswordlineEdit(page);
    m_lineConfirm_2->setObjectName(QStringLiteral("lineConfirm_2"));
    m_lineConfirm_2->setFixedWidth(150);
    m_labRemark_2 = newLabel("labRemark_2", page);
    m_lineRemark_2 = new QTextEdit(page);
    m_lineRemark_2->setObjectName(QStringLiteral("lineRemark_2"));
    m_lineRemark_2->setMaximumHeight(60);
    m_labMenuRight_2 = newLabel("labMenuRight_2", page);
    m_labMenuRight_2->setMinimumHeight(23);
    m_checkRightAll_2 = new QCheckBox(page);
    m_checkRightAll_2->setObjectName(QStringLiteral("checkRightAll_2"));
    m_wndRight_2 = new QWidget(page);
    m_wndRight_2->setObjectName(QStringLiteral("wndRight_2"));
    m_labChannel_2 = newLabel("labChannel_2", page);
    QWidget *frame = BuildChannelFrame(2, 1);
    m_btnSave = newButton(QStringLiteral("btnSave"), page);
    m_btnCancel = newButton(QStringLiteral("btnCancel"), page);
    m_btnSave->setFixedSize(70, 24);
    m_btnCancel->setFixedSize(70, 24);

    grid->addWidget(m_labName_2, 0, 0);
    grid->addWidget(m_lineName_2, 0, 1);
    grid->addWidget(m_labRole_2, 0, 4);
    grid->addWidget(m_comRole_2, 0, 5);
    grid->addWidget(m_labPassword_2, 1, 0);
    grid->addWidget(m_linePassword_2, 1, 1);
    for (int i = 0; i < 3; ++i)
        grid->addWidget(m_labGrade_2[i], 1, 2 + i);
    grid->addWidget(m_labConfirm_2, 2, 0);
    grid->addWidget(m_lineConfirm_2, 2, 1);
    grid->addWidget(m_labRemark_2, 3, 0);
    grid->addWidget(m_lineRemark_2, 3, 1, 1, 5);
    grid->addWidget(m_labMenuRight_2, 4, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(m_checkRightAll_2, 4, 1);
    grid->addWidget(m_wndRight_2, 5, 1, 1, 6);
    grid->addWidget(m_labChannel_2, 6, 0, Qt::AlignTop);
    grid->addWidget(frame, 6, 1, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_btnSave);
    buttons->addWidget(m_btnCancel);
    grid->addLayout(buttons, 6, 5, Qt::AlignBottom);
    grid->setRowStretch(6, 1);
    return page;
}

void CUsersWidget::SetTexts()
{
    // The left title is indented by four spaces; the right page's titles, set elsewhere, are
    // indented by five.
    m_labTitle->setText(title(4, "User.User And Rule"));
    m_btnAddRole->setToolTip(LoginText("User.Add Rule"));
    m_btnAddUser->setToolTip(LoginText("User.Add User"));
    m_btnDel->setToolTip(LoginText("User.Delete Curren User or Rule"));
    m_labRole_1->setText(LoginText("User.Role:"));
    m_labRemake_1->setText(LoginText("User.Remake:"));
    m_labMenuRight_1->setText(LoginText("User.Menu Rights:"));
    m_labChannel_1->setText(LoginText("User.Channel Rights:"));
    m_labRole_2->setText(LoginText("User.Role:"));
    m_labPassword_2->setText(LoginText("User.Password:"));
    m_labConfirm_2->setText(LoginText("User.Confirm:"));
    m_labRemark_2->setText(LoginText("User.Remake:"));
    m_labMenuRight_2->setText(LoginText("User.MenuRights:"));
    m_checkRightAll_2->setText(LoginText("User.Check All"));
    m_labChannel_2->setText(LoginText("User.Channel Rights:"));
    m_btnSave->setText(LoginText("User.Save"));
    m_btnCancel->setText(LoginText("User.Cancel"));
}

// ---- tree and views

QTreeWidgetItem *CUsersWidget::NewTreeItem(const QString &name, const QString &icon) const
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, name);
    item->setToolTip(0, name);
    const CAppContext *context = CAppContext::GetInstance();
    // The icon is taken from a strip image in the resource folder; the frame passed is 0 under
    // style 1 and 2 otherwise.
    item->setIcon(0, CAppContext::GetStripPixmap(context->m_strResourceDir + icon, 3, context->m_nStyle == 1 ? 0 : 2));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    return item;
}

void CUsersWidget::LoadUserTree()
{
    m_userstree->clear();
    QMap<QString, QString> roles;
    XMLRoleInfo::GetRoleList(roles);
    // QMap iteration yields the values, so role names come in the order of the map's keys; each
    // role's users are found through the role's id.
    for (const QString &role : roles) {
        QTreeWidgetItem *roleItem = NewTreeItem(role, QStringLiteral("/User/TreeRole.png"));
        m_userstree->addTopLevelItem(roleItem);
        QMap<QString, QString> users;
        XMLUserInfo::GetUsersOfRole(users, XMLRoleInfo::GetRoleId(role));
        for (const QString &user : users)
            roleItem->addChild(NewTreeItem(user, QStringLiteral("/User/TreeUser.png")));
    }
    // The first role becomes current so the info view has something to show; an empty tree leaves
    // no current item, and Updatewidget then returns early.
    if (m_userstree->topLevelItemCount() > 0)
        m_userstree->setCurrentItem(m_userstree->topLevelItem(0));
    m_userstree->expandAll();
    Updatewidget();
}

void CUsersWidget::SelectChannelTab(int kind)
{
    // Tab colours depend on the style: style 1 uses the dark set, any other style the light one.
    const bool dark = CAppContext::GetInstance()->m_nStyle == 1;
    const QString selectedBack = dark ? QStringLiteral("2A2E33") : QStringLiteral("c4cbd5");
    const QString text = dark ? QStringLiteral("b1b1b1") : QStringLiteral("787878");
    const QString selectedText = dark ? QStringLiteral("ffffff") : QStringLiteral("000000");
    for (int k = 0; k < KINDS; ++k)
        for (QPushButton *button : {m_infoTabs[k], m_editTabs[k]})
            button->setStyleSheet(QStringLiteral("QPushButton{background-color: transparent;color:#%1;}").arg(text));
    // Every tab is first reset to the unselected look; a kind out of range stops here with no tab
    // selected and the stacks left as they were.
    if (kind < 0 || kind >= KINDS)
        return;
    const QString selected =
        QStringLiteral("QPushButton{background-color: #%1;color:#%2;}").arg(selectedBack, selectedText);
    m_infoTabs[kind]->setStyleSheet(selected);
    m_editTabs[kind]->setStyleSheet(selected);
    // Building both views up to `kind` ensures each stack has a page with that index before it is
    // shown; both views are switched to the same kind.
    BuildTrees(1, kind);
    BuildTrees(2, kind);
    m_stackedChannel_1->setCurrentIndex(kind);
    m_stackedChannel_2->setCurrentIndex(kind);
}

void CUsersWidget::btnclick()
{
    // The clicked button is looked up among both views' tabs, so a tab of either view selects that
    // kind in both.
    for (int kind = 0; kind < KINDS; ++kind)
        if (sender() == m_infoTabs[kind] || sender() == m_editTabs[kind])
            SelectChannelTab(kind);
}

void CUsersWidget::Updatewidget()
{
    // Showing a record resets the channel tabs to the first kind and returns the right side to the
    // info page.
    SelectChannelTab(0);
    m_stackedRight->setCurrentIndex(0);
    QTreeWidgetItem *item = m_userstree->currentItem();
    // An empty tree has nothing to show.
    if (!item)
        return;
    const QString name = item->text(0);
    int mask = 0;
    QMap<QString, QString> channels;
    // A child item is a user and a top-level item a role; the role row is shown only for users.
    if (item->parent()) {
        m_labTitle_2->setText(title(5, "User.User Info"));
        m_labName_1->setText(LoginText("User.User Name:"));
        m_labRole_1->show();
        m_lineRole_1->show();
        m_linename_1->setText(name);
        m_lineRole_1->setText(roleOfUser(name));
        m_lineRemark_1->setText(XMLUserInfo::GetUserDesc(name));
        // MenuMaskFromStored turns the stored right string into the bit mask that is tested
        // against kMenuBits below.
        mask = UserRights::MenuMaskFromStored(XMLUserInfo::GetUserRight(name), name);
        channels = userChannels(name);
    } else {
        m_labTitle_2->setText(title(5, "User.Rule Info"));
        m_labName_1->setText(LoginText("User.Rule Name:"));
        m_labRole_1->hide();
        m_lineRole_1->hide();
        m_linename_1->setText(name);
        m_lineRemark_1->setText(XMLRoleInfo::GetRoleDesc(name));
        mask = UserRights::MenuMaskFromStored(XMLRoleInfo::GetRoleRight(name), name);
        channels = roleChannels(name);
    }
    // The labels of the record shown before are deleted before new ones are made for this record.
    while (!m_infoLabels.isEmpty())
        delete m_infoLabels.takeLast();
    // A label is made for each offered bit the mask holds, in kMenuBits order: e.g. a mask of
    // 0x8100 gives Live view and Log.
    for (const MenuBit &bit : kMenuBits)
        if (bit.offered && (mask & bit.bit)) {
            QLabel *label = newLabel("", m_wndRight_1);
            label->setText(LoginText(bit.key));
            m_infoLabels.append(label);
        }
    for (QLabel *label : m_infoLabels)
        m_infoFlow->addFixedWidget(label);
    // An administrator name is shown with every channel, whatever is stored for it.
    if (UserRights::IsAdmin(name))
        channels = m_allMap;
    // The channels are kept so that a tree of a kind made later can load them; see BuildTrees.
    m_infoChannels = channels;
    m_infoLoaded = true;
    // Only trees already made are loaded here; kinds not made yet get the same map when BuildTrees
    // makes them.
    for (int kind = 0; kind < KINDS; ++kind)
        if (m_infoTrees[kind])
            m_infoTrees[kind]->LoadChannelRights(kind, 0, channels, channels);
}

void CUsersWidget::ShowUserWidgets(bool show)
{
    // The role box and the password rows apply only to users; role views hide them.
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_labRole_2, m_comRole_2, m_labPassword_2, m_linePassword_2, m_labGrade_2[0],
                                          m_labGrade_2[1], m_labGrade_2[2], m_labConfirm_2, m_lineConfirm_2})
        w->setVisible(show);
}

void CUsersWidget::ClearMenuBoxes()
{
    // Deleting a box also takes it out of the list; AddMenuBoxes makes a new set each time.
    while (!m_menuBoxes.isEmpty())
        delete m_menuBoxes.takeLast();
}

void CUsersWidget::AddMenuBox(int bit, const char *key, bool ticked)
{
    // "&" would make a shortcut of the next letter ("Tour & Task").
    auto *box = new QCheckBox(LoginText(key).replace(QLatin1Char('&'), QLatin1String("&&")), m_wndRight_2);
    box->setProperty("menuBit", bit);
    box->setChecked(ticked);
    // Only a user's click reaches stateCheckAll. setChecked from onStateChanged does not emit
    // clicked, so ticking all boxes at once does not rerun it for each box.
    connect(box, &QCheckBox::clicked, this, &CUsersWidget::stateCheckAll);
    m_menuBoxes.append(box);
}

// One box per offered bit that `offered` holds ("User.User" only for the administrator role),
// ticked when `ticked` holds its bit.
void CUsersWidget::AddMenuBoxes(int offered, bool roleIsAdmin, int ticked)
{
    // Boxes from an earlier call are dropped first, so the flow holds only this call's set.
    ClearMenuBoxes();
    for (const MenuBit &bit : kMenuBits) {
        if (!bit.offered || !(offered & bit.bit))
            continue;
        if (bit.bit == UserRights::User && !roleIsAdmin)
            continue;
        AddMenuBox(bit.bit, bit.key, (ticked & bit.bit) != 0);
    }
    // The boxes are added to the flow only after all are made, in kMenuBits order.
    for (QCheckBox *box : m_menuBoxes)
        m_editFlow->addFixedWidget(box);
    // The check-all box is set to match the new boxes' ticks.
    stateCheckAll();
}

void CUsersWidget::FillRoleBox(const QString &current)
{
    // Signals are blocked so that refilling the box and choosing the current role do not run
    // Updatelistcheck; callers run it themselves once the box is filled.
    const QSignalBlocker block(m_comRole_2);
    m_comRole_2->clear();
    // Each entry gets a transparent icon of 1x24 pixels, which shows nothing but gives the entry
    // room for that height.
    m_comRole_2->setIconSize(QSize(1, 24));
    QPixmap spacer(1, 24);
    spacer.fill(Qt::transparent);
    QMap<QString, QString> roles;
    XMLRoleInfo::GetRoleList(roles);
    for (const QString &role : roles) {
        // Each role is inserted at the top, so the box lists the roles in the reverse of the map's
        // order.
        m_comRole_2->insertItem(0, QIcon(spacer), role);
        if (role == current)
            m_comRole_2->setCurrentIndex(0);
    }
    // Later inserts move the entry picked in the loop, so the current role is looked up by its
    // text once the box is full; a role that is not in the list leaves the box's own choice in
    // place.
    if (m_comRole_2->findText(current) >= 0)
        m_comRole_2->setCurrentIndex(m_comRole_2->findText(current));
}

void CUsersWidget::EnableEditFields(bool enable)
{
    // The administrator's record is shown but locked: name, remark, menu boxes, role and check-all
    // are disabled, while the password fields and channel trees are left as they are.
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_lineName_2, m_lineRemark_2, m_wndRight_2, m_comRole_2, m_checkRightAll_2})
        w->setEnabled(enable);
}

void CUsersWidget::Updatewidgetedit()
{
    QTreeWidgetItem *item = m_userstree->currentItem();
    if (!item)
        return;
    // ShowEditPage makes every edit tree, and the loops below index those trees without checking.
    ShowEditPage();
    const QString name = item->text(0);
    const bool admin = UserRights::IsAdmin(name);
    if (item->parent()) {
        m_nMode = MODE_EDIT_USER;
        m_labTitle_2->setText(title(5, "User.User Edit"));
        m_labName_2->setText(LoginText("User.User Name:"));
        ShowUserWidgets(true);
        // The placeholder flag is set before the stored password is put into the fields, so
        // GradeChanged does not grade it and SaveUser can tell the password was not retyped.
        m_bPlaceholder = true;
        m_lineName_2->setText(name);
        m_lineRemark_2->setPlainText(XMLUserInfo::GetUserDesc(name));
        const QString stored = XMLUserInfo::GetUserPassword(name);
        m_linePassword_2->setText(stored);
        m_lineConfirm_2->setText(stored);
        const QString role = roleOfUser(name);
        FillRoleBox(role);
        // Updatelistcheck is called directly because FillRoleBox blocks the box's signals; it
        // reads m_nMode, set above, to tick the user's own menu rights.
        Updatelistcheck(0);
        // For the administrator user the fields are locked; see EnableEditFields.
        EnableEditFields(!admin);
        const QMap<QString, QString> own = userChannels(name);
        // This loop runs after Updatelistcheck, which loaded the trees with no channels granted,
        // and loads them again with the user's own channels against what the role allows. That is
        // every channel for the administrator or under an administrator role, and the role's
        // channels otherwise.
        for (int kind = 0; kind < KINDS; ++kind) {
            if (admin)
                m_editTrees[kind]->LoadChannelRights(kind, 0, m_allMap, m_allMap);
            else if (UserRights::IsAdmin(role))
                m_editTrees[kind]->LoadChannelRights(kind, 1, m_allMap, own);
            else
                m_editTrees[kind]->LoadChannelRights(kind, 1, roleChannels(role), own);
        }
    } else {
        m_nMode = MODE_EDIT_ROLE;
        m_labTitle_2->setText(title(5, "User.Rule Edit"));
        m_labName_2->setText(LoginText("User.Rule Name:"));
        ShowUserWidgets(false);
        m_lineName_2->setText(name);
        m_lineRemark_2->setPlainText(XMLRoleInfo::GetRoleDesc(name));
        // Each offered menu right becomes a box for a role, ticked as stored; only the
        // administrator role also gets the User box.
        AddMenuBoxes(0xFFFF, admin, UserRights::MenuMaskFromStored(XMLRoleInfo::GetRoleRight(name), name));
        EnableEditFields(!admin);
        const QMap<QString, QString> own = roleChannels(name);
        // The administrator role is loaded with every channel and flag 0, as the info view loads;
        // other roles are loaded with flag 1 and their own channels as granted.
        for (int kind = 0; kind < KINDS; ++kind)
            m_editTrees[kind]->LoadChannelRights(kind, admin ? 0 : 1, m_allMap, admin ? m_allMap : own);
    }
}

void CUsersWidget::Updatelistcheck(int)
{
    // All edit trees are made first because every kind is loaded below.
    BuildTrees(2, KINDS - 1);
    const QString role = m_comRole_2->currentText();
    const int roleMask = UserRights::MenuMaskFromStored(XMLRoleInfo::GetRoleRight(role), role);
    const bool adminRole = UserRights::IsAdmin(role);
    // Which menu boxes appear follows the chosen role: a new user is offered every right the role
    // holds, all ticked.
    if (m_nMode == MODE_ADD_USER) {
        AddMenuBoxes(roleMask, adminRole, 0xFFFF);
    } else if (m_nMode == MODE_EDIT_USER) {
        QTreeWidgetItem *item = m_userstree->currentItem();
        const QString user = item ? item->text(0) : QString();
        // An edited user gets the role's rights as boxes, ticked where the user's own stored mask
        // has the bit; e.g. role 0x8100 and user 0x8000 give two boxes with only Live view ticked.
        AddMenuBoxes(roleMask, adminRole, UserRights::MenuMaskFromStored(XMLUserInfo::GetUserRight(user), user));
    } else {
        // The role modes have no role box to follow: the boxes are cleared, and stateCheckAll,
        // finding none, unticks the check-all box.
        ClearMenuBoxes();
        stateCheckAll();
    }
    // The trees show the role's channels, or every channel under an administrator role, with none
    // granted; Updatewidgetedit afterwards loads the user's own grants over this.
    const QMap<QString, QString> shown = adminRole ? m_allMap : roleChannels(role);
    for (int kind = 0; kind < KINDS; ++kind)
        m_editTrees[kind]->LoadChannelRights(kind, 1, shown, m_noneMap);
}

void CUsersWidget::addRole()
{
    m_nMode = MODE_ADD_ROLE;
    ShowEditPage();
    m_labTitle_2->setText(title(5, "User.Rule Add"));
    m_labName_2->setText(LoginText("User.Rule Name:"));
    ShowUserWidgets(false);
    m_lineName_2->clear();
    m_lineRemark_2->clear();
    // A new role is offered every shown right except the User box, all ticked.
    AddMenuBoxes(0xFFFF, false, 0xFFFF);
    EnableEditFields(true);
    // Every channel is shown and none is granted.
    for (int kind = 0; kind < KINDS; ++kind)
        m_editTrees[kind]->LoadChannelRights(kind, 1, m_allMap, m_noneMap);
}

void CUsersWidget::addUser()
{
    QTreeWidgetItem *item = m_userstree->currentItem();
    // Without a role to put the user in there is nothing to add.
    if (!item)
        return;
    // The grade bars left from an earlier entry are blanked, along with m_nGrade.
    for (QLabel *box : m_labGrade_2)
        box->setStyleSheet(QStringLiteral("background-color:transparent;"));
    m_nMode = MODE_ADD_USER;
    m_nGrade = 0;
    ShowEditPage();
    m_labTitle_2->setText(title(5, "User.User Add"));
    m_labName_2->setText(LoginText("User.User Name:"));
    ShowUserWidgets(true);
    // The new user goes into the selected role, or into the role of the selected user.
    const QString role = item->parent() ? roleOfUser(item->text(0)) : item->text(0);
    m_lineName_2->clear();
    m_lineRemark_2->clear();
    {
        // The stored password of a user edited before is no placeholder here.
        const QSignalBlocker blockPassword(m_linePassword_2);
        m_linePassword_2->clear();
        m_lineConfirm_2->clear();
    }
    // FillRoleBox blocks its signals, so Updatelistcheck is called next to fill the menu boxes and
    // trees for that role.
    FillRoleBox(role);
    Updatelistcheck(0);
    EnableEditFields(true);
}

void CUsersWidget::stateCheckAll()
{
    // Counts the ticked menu boxes to set the check-all box: none ticked unticks it, all ticked
    // ticks it, and any other count shows it partly ticked, e.g. 3 of 12.
    int ticked = 0;
    for (const QCheckBox *box : m_menuBoxes)
        ticked += box->isChecked() ? 1 : 0;
    // Blocked so that setting the state here does not run onStateChanged, which would tick or
    // untick every box.
    const QSignalBlocker block(m_checkRightAll_2);
    // Zero is tested first, so an empty set of boxes unticks the check-all box instead of ticking
    // it.
    if (ticked == 0)
        m_checkRightAll_2->setCheckState(Qt::Unchecked);
    else if (ticked == m_menuBoxes.size())
        m_checkRightAll_2->setCheckState(Qt::Checked);
    else
        m_checkRightAll_2->setCheckState(Qt::PartiallyChecked);
}

void CUsersWidget::onStateChanged(int state)
{
    // The partial state that a click on the tristate box can reach changes no boxes; only a full
    // tick or untick is passed on.
    if (state == Qt::PartiallyChecked)
        return;
    for (QCheckBox *box : m_menuBoxes)
        box->setChecked(state == Qt::Checked);
}

void CUsersWidget::GradeChanged(const QString &text)
{
    // A loaded stored password is not graded; grading starts once clearPassword has emptied the
    // fields.
    if (m_bPlaceholder)
        return;
    m_nGrade = PasswordRules::Grade(text);
    PasswordRules::ShowGrade(m_nGrade, m_labGrade_2[0], m_labGrade_2[1], m_labGrade_2[2]);
}

void CUsersWidget::clearPassword()
{
    // Only the first focus after a stored password was loaded clears the fields; text typed after
    // that stays.
    if (!m_bPlaceholder)
        return;
    m_linePassword_2->clear();
    m_lineConfirm_2->clear();
    m_bPlaceholder = false;
}

// ---- rights of the edit view

void CUsersWidget::MenuRightFromText(int &mask, const QString &text)
{
    // A box's bit is found by comparing its text with each key's translation; every key whose text
    // matches adds its bit.
    for (const MenuBit &bit : kMenuBits)
        if (LoginText(bit.key) == text)
            mask |= bit.bit;
}

QString CUsersWidget::BuildMenuRight() const
{
    int mask = 0;
    // The box texts had '&' doubled for display, so the doubling is undone before matching.
    for (const QCheckBox *box : m_menuBoxes)
        if (box->isChecked())
            MenuRightFromText(mask, box->text().replace(QLatin1String("&&"), QLatin1String("&")));
    // StoredMenuMask encodes the mask together with the name; SaveRole and SaveUser take an empty
    // result to mean the name is too long for it.
    return UserRights::StoredMenuMask(mask, m_lineName_2->text());
}

void CUsersWidget::CollectChannelRights(QMap<QString, QString> &map) const
{
    // Kind 0's tree exists from the start, so its rights fill the map and the other kinds are
    // merged into it.
    m_editTrees[0]->GetChannelRights(&map);
    for (int kind = 1; kind < KINDS; ++kind) {
        // A tree not made yet was never loaded: it grants nothing.
        if (!m_editTrees[kind])
            continue;
        QMap<QString, QString> more;
        m_editTrees[kind]->GetChannelRights(&more);
        UserRights::MergeChannelRights(map, more);
    }
}

// ---- saving, deleting, moving

bool CUsersWidget::Stored(int result)
{
    // Any result other than STORE_OK shows a message and reports failure; STORE_FULL has a message
    // of its own.
    if (result == STORE_OK)
        return true;
    InformationBox::Show(
        LoginText(result == STORE_FULL ? "User.Every id has been given out." : "User.The change could not be saved."));
    return false;
}

bool CUsersWidget::SaveRole()
{
    const QString name = m_lineName_2->text();
    QTreeWidgetItem *item = m_userstree->currentItem();
    // Only an edit has an old name; on an add it stays empty, and nameAccepted then refuses any
    // name that already has a record.
    const QString oldName = item && m_nMode == MODE_EDIT_ROLE ? item->text(0) : QString();
    if (!nameAccepted(name, oldName, m_nMode == MODE_ADD_ROLE, &XMLRoleInfo::GetRoleId,
                      "User.Role name should not be empty!", "User.Role name existed."))
        return false;
    QString right = BuildMenuRight();
    if (right.isEmpty()) { // the name leaves no room for the mask
        InformationBox::Show(LoginText("User.The name is too long!"));
        return false;
    }
    const QString desc = m_lineRemark_2->toPlainText();
    QMap<QString, QString> channels;
    CollectChannelRights(channels);
    if (m_nMode == MODE_ADD_ROLE) {
        RoleInfoRecord record;
        record.name = name;
        record.right = right;
        record.desc = desc;
        record.channelRights = channels;
        return Stored(XMLRoleInfo::AddRole(record));
    }
    // The administrator role keeps every right; nothing of it can be edited.
    if (UserRights::IsAdmin(oldName))
        return Stored(XMLRoleInfo::UpdateRole(XMLRoleInfo::GetRoleId(oldName), oldName,
                                              XMLRoleInfo::GetRoleDesc(oldName), XMLRoleInfo::GetRoleRight(oldName),
                                              roleChannels(oldName)));
    // An edit writes the record under its stored id, so a rename keeps the role's id, which its
    // users are found by.
    return Stored(XMLRoleInfo::UpdateRole(XMLRoleInfo::GetRoleId(oldName), name, desc, right, channels, true));
}

bool CUsersWidget::SaveUser()
{
    const QString name = m_lineName_2->text();
    QTreeWidgetItem *item = m_userstree->currentItem();
    const QString oldName = item && m_nMode == MODE_EDIT_USER ? item->text(0) : QString();
    // A user name counts as taken when a role id is stored for it.
    if (!nameAccepted(name, oldName, m_nMode == MODE_ADD_USER, &XMLUserInfo::GetUserRoleId,
                      "User.User name should not be empty!", "User.User name existed."))
        return false;
    // The password is left alone only on an edit whose password fields were never focused, so the
    // stored text is still in them.
    const bool keepPassword = m_nMode == MODE_EDIT_USER && m_bPlaceholder;
    if (!keepPassword) {
        // A typed password is checked against the confirm field and the name before anything is
        // stored.
        const int rule = PasswordRules::Check(m_linePassword_2->text(), m_lineConfirm_2->text(), name);
        if (rule != PasswordRules::PASS) {
            InformationBox::Show(PasswordRules::Message(rule, QStringLiteral("User."), name));
            return false;
        }
    }
    QString right = BuildMenuRight();
    if (right.isEmpty()) {
        InformationBox::Show(LoginText("User.The name is too long!"));
        return false;
    }
    // The role is saved by its id, looked up from the name chosen in the role box.
    const int roleId = XMLRoleInfo::GetRoleId(m_comRole_2->currentText()).toInt();
    const QString desc = m_lineRemark_2->toPlainText();
    QMap<QString, QString> channels;
    CollectChannelRights(channels);
    // The password is enciphered under the new name, since a stored password goes with the name it
    // was enciphered under.
    const QString typed = UserRights::Encipher(m_linePassword_2->text(), name);

    if (m_nMode == MODE_ADD_USER) {
        UserInfoRecord record;
        record.name = name;
        record.pwd = typed;
        record.roleID = roleId;
        record.right = right;
        record.desc = desc;
        record.channelRights = channels;
        return Stored(XMLUserInfo::AddUser(record));
    }
    // The record is found by the id of the name it had when editing began.
    const QString id = XMLUserInfo::GetUserId(oldName);
    if (UserRights::IsAdmin(oldName)) {
        // Only the administrator's password can change: name, role and rights stay as stored.
        const QString stored = XMLUserInfo::GetUserRight(oldName);
        const int storedRole = XMLUserInfo::GetUserRoleId(oldName).toInt();
        const QString storedDesc = XMLUserInfo::GetUserDesc(oldName);
        const QMap<QString, QString> storedChannels = userChannels(oldName);
        if (keepPassword)
            return Stored(XMLUserInfo::UpdateUser(id, oldName, storedRole, storedDesc, stored, storedChannels));
        return Stored(XMLUserInfo::UpdateUserWithPassword(id, oldName, storedRole,
                                                          UserRights::Encipher(m_linePassword_2->text(), oldName),
                                                          storedDesc, stored, storedChannels));
    }
    // A retyped password is stored along with the rest of the record.
    if (!keepPassword)
        return Stored(XMLUserInfo::UpdateUserWithPassword(id, name, roleId, typed, desc, right, channels));
    if (name != oldName) {
        // The stored password is enciphered under the name: a new name needs it enciphered anew,
        // or the user could never log in again.
        QString plain;
        if (UserRights::Decipher(XMLUserInfo::GetUserPassword(oldName), oldName, &plain)) {
            // A password that fitted under the old name may not fit under the new one; in that
            // case the save stops with the too-long message.
            if (!UserRights::FitsReadable(plain, name)) {
                InformationBox::Show(PasswordRules::Message(PasswordRules::TOO_LONG, QStringLiteral("User."), name));
                return false;
            }
            return Stored(XMLUserInfo::UpdateUserWithPassword(id, name, roleId, UserRights::Encipher(plain, name), desc,
                                                              right, channels));
        }
    }
    // Here the record is updated without its password, which stays as stored.
    return Stored(XMLUserInfo::UpdateUser(id, name, roleId, desc, right, channels));
}

void CUsersWidget::LeaveEditView()
{
    // Returns to the info page and enables the tree pane again for choosing records.
    m_stackedRight->setCurrentIndex(0);
    m_wndLeftContainer->setEnabled(true);
}

void CUsersWidget::save()
{
    bool stored = false;
    // m_nMode, set by the add and edit paths, picks which record is saved; a failed check leaves
    // the edit view open with its input.
    if (m_nMode == MODE_EDIT_ROLE || m_nMode == MODE_ADD_ROLE)
        stored = SaveRole();
    else if (m_nMode == MODE_EDIT_USER || m_nMode == MODE_ADD_USER)
        stored = SaveUser();
    if (!stored)
        return;
    // After a save the tree is loaded again from the stores, which makes the first role current
    // and shows it.
    LeaveEditView();
    LoadUserTree();
    Updatewidget();
}

void CUsersWidget::quit()
{
    // Leaving needs the answer 1 from the question box; any other answer keeps the edit view open.
    if (InformationBox::Ask(LoginText("User.Exit without save?")) != 1)
        return;
    LeaveEditView();
    // The info view shows the current item again, unchanged by the edit.
    Updatewidget();
}

void CUsersWidget::deleteRoleOrUser()
{
    QTreeWidgetItem *item = m_userstree->currentItem();
    if (!item)
        return;
    const QString name = item->text(0);
    // A child item is a user and a top-level item a role.
    const bool user = item->parent() != nullptr;
    // Administrator names are refused before any question is asked.
    if (UserRights::IsAdmin(name)) {
        InformationBox::Show(
            LoginText(user ? "User.Qirnu user can not be deleted." : "User.Qirnu role can not be deleted."));
        return;
    }
    // Deleting a role asks about its users as well.
    const QString question = user
        ? LoginText("User.Delete User ") + name + QLatin1Char('?')
        : LoginText("User.Delete") + name + LoginText("User.role and all users under this role?");
    if (InformationBox::Ask(question) != 1)
        return;
    const int result = user ? XMLUserInfo::DeleteUser(name) : XMLRoleInfo::DeleteRole(name);
    // The tree is reloaded before the result is shown, so it matches the stores whether or not the
    // delete worked.
    LoadUserTree();
    Stored(result);
}

void CUsersWidget::slo_drop(QTreeWidgetItem *userItem, QTreeWidgetItem *roleItem)
{
    // Only a user item dropped onto a role item is taken; drops onto a user and drops of a role
    // are ignored.
    if (!userItem || !roleItem || !userItem->parent() || roleItem->parent())
        return;
    const QString userName = userItem->text(0);
    const QString roleName = roleItem->text(0);
    // The administrator user cannot be moved.
    if (UserRights::IsAdmin(userName))
        return;
    // The item is moved in the tree at once; if storing fails, the tree is reloaded below.
    userItem->parent()->removeChild(userItem);
    roleItem->addChild(userItem);

    const int userMask = UserRights::MenuMaskFromStored(XMLUserInfo::GetUserRight(userName), userName);
    const int roleMask = UserRights::MenuMaskFromStored(XMLRoleInfo::GetRoleRight(roleName), roleName);
    // The user keeps only the menu rights that both it and the new role hold: user 0x8100 moved
    // into a role of 0x8000 keeps 0x8000.
    const QString right = UserRights::StoredMenuMask(userMask & roleMask, userName);
    QMap<QString, QString> channels = userChannels(userName);
    // The channels are cut down to the new role's, unless that role is the administrator role,
    // which allows all.
    if (!UserRights::IsAdmin(roleName))
        UserRights::IntersectChannelRights(roleChannels(roleName), channels);
    const int result =
        XMLUserInfo::UpdateUser(XMLUserInfo::GetUserId(userName), userName, XMLRoleInfo::GetRoleId(roleName).toInt(),
                                XMLUserInfo::GetUserDesc(userName), right, channels);
    if (!Stored(result))
        LoadUserTree(); // the tree shows what the stores still hold
}
