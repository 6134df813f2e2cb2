/*
 * Builds the About box as a plain QDialog placed in the title dialog's content layout. An icon row
 * is centred by two expanding spacers, followed by one row for each line of product information: a
 * right-aligned translated caption beside its value from the application context. A row whose
 * value is empty is hidden, not left out. So lineWidget, captionLabel and valueLabel return a
 * widget for every index from 0 to 5. Object names are built from each line name: "Wnd" for the
 * row, "lab" for the caption, and "lab" plus "_d" for the value.
 */
#include "mainwindow/CAboutDialog.h"

#include "app/CAppContext.h"
#include "app/CInitLanguage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
// Both arrays are read by the same index as values in the constructor, so they must keep the same
// order and LineCount entries.
const char *const kLineNames[] = {"Name", "Version", "RealseData", "Email", "Home", "Contact"};
const char *const kCaptions[] = {
    "Main.User Name:", "Main.Version:", "Main.Realse Data:", "Main.Email:", "Main.Home Page:", "Main.Contact No:"};
} // namespace

CAboutDialog::CAboutDialog(QWidget *parent) : CTitleDialog(parent, true)
{
    const CAppContext *context = CAppContext::GetInstance();
    const CInitLanguage *language = CInitLanguage::GetInstance();

    // Created without a parent; it gets one only when added to contentLayout at the end.
    auto *content = new QDialog;
    content->resize(271, 254);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *verticalLayout = new QVBoxLayout(content);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto *central = new QWidget(content);
    central->setObjectName(QStringLiteral("centralWidget"));
    verticalLayout->addWidget(central);
    auto *rows = new QVBoxLayout(central);
    rows->setObjectName(QStringLiteral("verticalLayout_2"));
    rows->setSpacing(0);

    auto *iconRow = new QHBoxLayout;
    iconRow->setObjectName(QStringLiteral("horizontalLayout_7"));
    m_labIcon = new QLabel(central);
    m_labIcon->setObjectName(QStringLiteral("labIcon"));
    m_labIcon->setFixedSize(96, 96);
    // Stretched to 96 by 96 whatever its own proportions, to fill the label's fixed size.
    m_labIcon->setPixmap(QPixmap(context->m_strResourceDir + QStringLiteral("/TabImages/icon.ico"))
                             .scaled(96, 96, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    iconRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    iconRow->addWidget(m_labIcon);
    iconRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    rows->addLayout(iconRow);

    const QString values[LineCount] = {context->m_strAboutName,        context->m_strAboutVersion,
                                       context->m_strAboutReleaseDate, context->m_strAboutEmail,
                                       context->m_strAboutHome,        context->m_strAboutContact};
    for (int i = 0; i < LineCount; ++i) {
        const QString name = QLatin1String(kLineNames[i]);
        m_lines[i] = new QWidget(central);
        m_lines[i]->setObjectName(name + QStringLiteral("Wnd"));
        m_lines[i]->setMinimumHeight(23);
        auto *line = new QHBoxLayout(m_lines[i]);
        // The first row's layout keeps the unnumbered name; later rows are numbered from 2, so
        // index 3 gets "horizontalLayout_4".
        line->setObjectName(i == 0 ? QStringLiteral("horizontalLayout")
                                   : QStringLiteral("horizontalLayout_%1").arg(i + 1));
        line->setSpacing(10);
        line->setContentsMargins(0, 0, 0, 0);
        m_captions[i] = new QLabel(language->translate(QLatin1String(kCaptions[i])), m_lines[i]);
        m_captions[i]->setObjectName(QStringLiteral("lab") + name);
        m_captions[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_values[i] = new QLabel(m_lines[i]);
        m_values[i]->setObjectName(QStringLiteral("lab") + name + QStringLiteral("_d"));
        line->addWidget(m_captions[i]);
        line->addWidget(m_values[i]);
        rows->addWidget(m_lines[i]);
        // Hiding rather than skipping keeps every index filled, so the accessors can be used on
        // any line.
        if (values[i].isEmpty())
            m_lines[i]->hide();
        else
            m_values[i]->setText(values[i]);
    }

    // Added only after every row is built.
    contentLayout->addWidget(content);
    setTitle(language->translate(QStringLiteral("Main.About")));
}

CAboutDialog::~CAboutDialog() = default;
