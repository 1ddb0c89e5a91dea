/*
 * Shows the followed and the newly announced log pathname side by side and lets the operator pick
 * one. answerChoicesOf() ties the window to the log module's signal and creates it on the first
 * announcement; later ones refresh the window that is still up. The pathname labels are the
 * window's only record of the two logs, so the text on show is also what gets opened.
 */
#include "knowledge/ui/NewLogDialog.h"

#include "knowledge/log/LogDatabaseModule.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace tallyburn {

namespace {

// The object name lets findChild() and style sheets address the label.
QLabel* namedLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// Starts empty; showPathnames() fills in the text at the end of the constructor and again on later
// announcements.
QLabel* pathnameLabel(const QString& name, QWidget* parent)
{
    QLabel* label = namedLabel(name, QString(), parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    // Pathnames are shown as they are, never as markup, and can be copied.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// Qt::Window makes this a window of its own even with a parent, which still owns it and deletes it
// at the latest when it is itself destroyed. The window keeps a reference to the log module, which
// must therefore outlive it.
NewLogDialog::NewLogDialog(LogDatabaseModule& log, const QString& currentPathname,
                           const QString& pendingPathname, QWidget* parent)
    : QWidget(parent, Qt::Window), m_log(log),
      m_current(pathnameLabel(QStringLiteral("currentPathnameLabel"), this)),
      m_pending(pathnameLabel(QStringLiteral("brinmarkPathnameLabel"), this)),
      m_currentLogButton(new QPushButton(QStringLiteral("Current"), this)),
      m_newLogButton(new QPushButton(QStringLiteral("Brinmark"), this))
{
    setObjectName(QStringLiteral("newLogDialog"));
    setWindowTitle(QStringLiteral("Tallyburn: new log selected in Brinmark"));
    // Closing deletes the window, so it has to be created with new, and nobody may keep a plain
    // pointer to it beyond that.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* paths = new QGridLayout;
    paths->addWidget(namedLabel(QStringLiteral("currentLabel"), QStringLiteral("Current:"), this), 0, 0);
    paths->addWidget(m_current, 0, 1);
    paths->addWidget(namedLabel(QStringLiteral("brinmarkLabel"), QStringLiteral("Brinmark:"), this), 1, 0);
    paths->addWidget(m_pending, 1, 1);
    paths->setColumnStretch(1, 1);

    m_currentLogButton->setObjectName(QStringLiteral("currentLogButton"));
    m_newLogButton->setObjectName(QStringLiteral("newLogButton"));
    // Keeping the current log needs no call to the log module: closing is the whole answer, the
    // same as closing the window by its frame.
    connect(m_currentLogButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_newLogButton, &QPushButton::clicked, this, &NewLogDialog::onBrinmark);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_currentLogButton);
    buttons->addWidget(m_newLogButton);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(namedLabel(
        QStringLiteral("promptLabel"),
        QStringLiteral("choose the log referenced by Tallyburn to determine award status:"), this));
    layout->addLayout(paths);
    layout->addLayout(buttons);
    showPathnames(currentPathname, pendingPathname);
}

// Also changes which log the Brinmark button opens, since onBrinmark() reads the pathname back
// from the label.
void NewLogDialog::showPathnames(const QString& currentPathname, const QString& pendingPathname)
{
    m_current->setText(currentPathname);
    m_pending->setText(pendingPathname);
}

void NewLogDialog::onBrinmark()
{
    // The log the operator saw and chose, even if a later announcement is pending meanwhile.
    m_log.openLog(m_pending->text());
    close();
}

void NewLogDialog::answerChoicesOf(LogDatabaseModule& log, QWidget* parent)
{
    // The connected lambda needs a place to remember the window between signals, and the shared
    // pointer keeps that place alive as long as the connection. The QPointer in it turns null when
    // the window deletes itself, so the next announcement creates a new one.
    auto open = std::make_shared<QPointer<NewLogDialog>>();
    // The context object ends the connection when it is destroyed, so the lambda never runs with a
    // dangling parent. Without a parent the log module itself takes that role.
    QObject::connect(&log, &LogDatabaseModule::newLogChoiceRequested,
                     parent ? static_cast<QObject*>(parent) : &log,
                     [&log, parent, open](const QString& current, const QString& pending) {
                         // Reusing the open window keeps announcements in quick succession from
                         // piling up windows; show, raise and activate then bring it to the front
                         // in either case.
                         if (*open) {
                             (*open)->showPathnames(current, pending);
                         } else {
                             *open = new NewLogDialog(log, current, pending, parent);
                         }
                         (*open)->show();
                         (*open)->raise();
                         (*open)->activateWindow();
                     });
}

} // namespace tallyburn
