#pragma once
// Users made in the stores before the start, logged in through the login dialog, and the main
// window they open; the refusals their rights met, from the operation log.
#include <QAbstractButton>
#include <QLineEdit>
#include <QtTest>

#include "WindowFixture.h"
#include "model/CProcessInfoDb.h"
#include "model/UserRights.h"
#include "model/XMLUserInfo.h"
#include "pages/users/CLogin.h"
#include "widgets/CDialogSeam.h"

#include <limits>
#include <memory>
#include <vector>

namespace RightsFixture {

inline const QString kPassword = QStringLiteral("Pass#1234");

inline QString UserLacking(int right)
{
    return QStringLiteral("no%1").arg(right, 4, 16, QLatin1Char('0'));
}

inline int AddUser(const QString &name, int roleId, int mask, const QMap<QString, QString> &channels)
{
    UserInfoRecord user;
    user.name = name;
    user.pwd = UserRights::Encipher(kPassword, name);
    user.roleID = roleId;
    user.right = UserRights::StoredMenuMask(mask, name);
    user.channelRights = channels;
    return XMLUserInfo::AddUser(user);
}

// The login dialog, as the operator fills it.
inline bool LogInAs(const QString &name)
{
    CDialogSeam::Scope seam;
    CDialogSeam::answerWith([name](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("lineUserName"))->setText(name);
        d->findChild<QLineEdit *>(QStringLiteral("linePassword"))->setText(kPassword);
        d->findChild<QAbstractButton *>(QStringLiteral("butLogin"))->click();
        return d->result();
    });
    CLogin login;
    return login.exec() == 1 && CAppContext::GetInstance()->m_strUserName == name;
}

// "LastPage.xml" with the main window's tabs of these kinds, as the previous user left them.
inline bool WriteLastPage(const QList<int> &types)
{
    QByteArray tabs;
    for (int type : types)
        tabs += "<Tab tabType=\"" + QByteArray::number(type) + "\"/>";
    const QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"\" ?>\n<LastPage><Page No=\"-1\" "
                            "Current=\"0\" X=\"0\" Y=\"0\">"
        + tabs + "</Page></LastPage>\n";
    QFile file(WindowDataDir() + QStringLiteral("/LastPage.xml"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

inline std::unique_ptr<FatherTabWidget> OpenMainWindow()
{
    std::unique_ptr<FatherTabWidget> window(new FatherTabWidget);
    window->resize(1024, 768);
    window->RestoreLastPage();
    window->show();
    return window;
}

// The operation log's texts of the logged-in user that tell of a refusal.
inline QStringList Refusals()
{
    const int limit = 200;
    std::vector<AlarmLogRow> times(limit);
    std::vector<OperateLogRow> rows(limit);
    for (int i = 0; i < limit; ++i)
        rows[size_t(i)].record = &times[size_t(i)];
    OperateLogQuery query;
    query.endTime = std::numeric_limits<int64_t>::max();
    query.rows = rows.data();
    query.limit = limit;
    const int count = CDataCenter::GetInstance()->GetProcessInfoDb()->QueryOperateLogs(query);
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        const QString text = QString::fromUtf8(rows[size_t(i)].description);
        if (text.contains(QStringLiteral("Refused")))
            texts << text;
    }
    return texts;
}

} // namespace RightsFixture
