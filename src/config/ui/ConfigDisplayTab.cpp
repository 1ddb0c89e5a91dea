// The "Display Fonts" tab of the configuration window: the colour selector, the colour
// buttons and the font frames of the cluster, IRC and spot grid displays.
#include "config/ui/Config.h"

#include "common/DesktopShell.h"
#include "spotdb/Session.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tallyburn {

QWidget* Config::buildDisplayTab()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* inner = new QTabWidget(page);
    inner->setObjectName(QStringLiteral("DisplayTab"));
    inner->addTab(new QWidget(inner), QStringLiteral("DX Cluster"));
    inner->addTab(new QWidget(inner), QStringLiteral("IRC"));
    inner->addTab(new QWidget(inner), QStringLiteral("Spot Database"));
    layout->addWidget(inner);
    QPushButton* help = addButton(QStringLiteral("ConfigDisplayHelpCmd"), QStringLiteral("Help"),
                                  QStringLiteral("display online help"));
    connect(help, &QPushButton::clicked, this,
            [this] { m_session.desktop().InvokeHelp(QStringLiteral("ConfigurationDisplay.htm")); });
    layout->addWidget(help, 0, Qt::AlignRight);
    return page;
}

} // namespace tallyburn
