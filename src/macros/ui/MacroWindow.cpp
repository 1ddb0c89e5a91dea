/*
 * Shows all macros in two banks of edit boxes and keeps the boxes and the macro store in step.
 * Typing, a dropped file name and the multi-line editor all end in the store's setters; the
 * store's signals then refresh any box whose text differs. Load and Save pass a chosen path to the
 * store, so loaded macros reach the boxes by the same signals. The file name box starts a drag
 * with a private MIME type that only the contents boxes here treat as an inclusion. Closing stores
 * the position and hides the window unless allowClose was called.
 */
#include "macros/ui/MacroWindow.h"

#include "cluster/ui/FileChooser.h"
#include "common/DesktopShell.h"
#include "common/WindowPlacement.h"
#include "common/ui/WindowFrame.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "macros/MacroBank.h"
#include "macros/MacroStore.h"
#include "macros/ui/MacroEditorDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <optional>

namespace tallyburn {

namespace {

const QString kTextFilter = QStringLiteral("Text (*.txt)");
const QString kTextSuffix = QStringLiteral(".txt");

// Text that is not a whole number gives nullopt rather than 0, so a bad entry cannot pass for a
// position at the screen's edge.
std::optional<int> storedNumber(const SettingsStore& store, const Setting& setting)
{
    bool ok = false;
    const int value = store.get(setting).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

void MacroContentsEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class handles the click first, so its selection is done before the editor opens.
    QLineEdit::mouseDoubleClickEvent(event);
    Q_EMIT editorRequested();
}

void MacroContentsEdit::dragEnterEvent(QDragEnterEvent* event)
{
    // QLineEdit takes only plain text, so the private type has to be accepted here and again in
    // dragMoveEvent, or the drop would not be delivered.
    if (event->mimeData()->hasFormat(kFilenameMime))
        event->acceptProposedAction();
    else
        QLineEdit::dragEnterEvent(event);
}

void MacroContentsEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(kFilenameMime))
        event->acceptProposedAction();
    else
        QLineEdit::dragMoveEvent(event);
}

void MacroContentsEdit::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(kFilenameMime)) {
        QLineEdit::dropEvent(event);
        return;
    }
    const QString inclusion =
        QStringLiteral("<file: ") + QString::fromUtf8(event->mimeData()->data(kFilenameMime)) + u'>';
    // The inclusion goes where the caret was before the drag; a caret at the very start is
    // taken as none placed, and the inclusion is appended.
    const QString current = text();
    const int caret = cursorPosition();
    const int at = caret > 0 ? caret : int(current.size());
    setText(current.left(at) + inclusion + current.mid(at));
    setCursorPosition(at + int(inclusion.size()));
    event->acceptProposedAction();
    // setText emits textChanged but not textEdited, and the window saves on textEdited; without
    // this line the inclusion would show but not be stored.
    Q_EMIT textEdited(text());
}

void MacroFilenameEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressedAt = event->position().toPoint();
        m_pressed = true;
    }
    QLineEdit::mousePressEvent(event);
}

void MacroFilenameEdit::mouseMoveEvent(QMouseEvent* event)
{
    // Until the pointer has moved the platform's drag distance from the press, moves go to
    // QLineEdit, so a small movement still selects text. The buttons are tested as well because a
    // release does not reset m_pressed.
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressedAt).manhattanLength()
               < QApplication::startDragDistance()) {
        QLineEdit::mouseMoveEvent(event);
        return;
    }
    // Cleared before exec, which runs its own event loop until the drop; further moves of the same
    // press then cannot start a second drag.
    m_pressed = false;
    auto* mime = new QMimeData;
    mime->setData(MacroContentsEdit::kFilenameMime, text().toUtf8());
    auto* drag = new QDrag(this);
    // The drag takes ownership of the MIME data.
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

MacroWindow::MacroWindow(const Services& services, QWidget* parent)
    : QWidget(parent, Qt::Window), m_services(services)
{
    setObjectName(QStringLiteral("macroWindow"));
    setWindowTitle(QStringLiteral("Tallyburn Macros"));
    m_editor = new MacroEditorDialog(this);

    auto* layout = new QVBoxLayout(this);
    for (int bank = 0; bank < 2; ++bank) {
        auto* frame =
            new QGroupBox(bank == 0 ? QStringLiteral("Normal bank") : QStringLiteral("ALT Bank"), this);
        frame->setObjectName(bank == 0 ? QStringLiteral("normalBankFrame") : QStringLiteral("altBankFrame"));
        auto* grid = new QGridLayout(frame);
        grid->setColumnStretch(2, 1);
        for (int k = 0; k < MacroBank::kBankSize; ++k) {
            // Bank 1 with k = 2 is index 10, named ALT F7. The same index picks the array slots,
            // the object names and the macro in the store.
            const int index = bank * MacroBank::kBankSize + k;
            const QString name = MacroBank::macroName(index);
            auto* label = new QLabel(name, frame);
            label->setObjectName(QStringLiteral("fLabel%1").arg(index));
            auto* title = new QLineEdit(frame);
            title->setObjectName(QStringLiteral("macroTitleEdit%1").arg(index));
            title->setToolTip(QStringLiteral("title for the ") + name
                              + QStringLiteral(" macro (appears on macro buttons)"));
            title->setText(m_services.macros.title(index));
            auto* contents = new MacroContentsEdit(frame);
            contents->setObjectName(QStringLiteral("macroContentsEdit%1").arg(index));
            contents->setToolTip(QStringLiteral("specification of the ") + name
                                 + QStringLiteral(" macro; double-click for multiline editor"));
            contents->setText(m_services.macros.contents(index));
            grid->addWidget(label, k, 0);
            grid->addWidget(title, k, 1);
            grid->addWidget(contents, k, 2);
            m_names[size_t(index)] = label;
            m_titles[size_t(index)] = title;
            m_contents[size_t(index)] = contents;
            // textEdited fires for the operator's typing and not for setText, so filling a box
            // from the store does not write back to it. Each keystroke is saved.
            connect(title, &QLineEdit::textEdited, this,
                    [this, index](const QString& text) { m_services.macros.setTitle(index, text); });
            connect(contents, &QLineEdit::textEdited, this,
                    [this, index](const QString& text) { m_services.macros.setContents(index, text); });
            connect(contents, &MacroContentsEdit::editorRequested, this,
                    [this, index] { openEditor(index); });
        }
        const QString bankWord = bank == 0 ? QStringLiteral("Normal") : QStringLiteral("ALT");
        auto* load = new QPushButton(QStringLiteral("Load"), frame);
        load->setObjectName(QStringLiteral("loadButton%1").arg(bank));
        load->setToolTip(QStringLiteral("Load all ") + bankWord
                         + QStringLiteral(" bank macros from a selected file"));
        auto* save = new QPushButton(QStringLiteral("Save"), frame);
        save->setObjectName(QStringLiteral("saveButton%1").arg(bank));
        save->setToolTip(QStringLiteral("Save all ") + bankWord
                         + QStringLiteral(" bank macros to a selected file"));
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(load);
        buttons->addWidget(save);
        // Row 8, just below the macro rows 0 to 7, across all three columns.
        grid->addLayout(buttons, MacroBank::kBankSize, 0, 1, 3);
        connect(load, &QPushButton::clicked, this, [this, bank] { loadBank(bank); });
        connect(save, &QPushButton::clicked, this, [this, bank] { saveBank(bank); });
        layout->addWidget(frame);
    }

    m_filename = new MacroFilenameEdit(this);
    m_filename->setObjectName(QStringLiteral("macroFilenameEdit"));
    m_filename->setToolTip(QStringLiteral("drag and drop into macro contents"));
    auto* select = new QPushButton(QStringLiteral("Select"), this);
    select->setObjectName(QStringLiteral("selectButton"));
    select->setToolTip(QStringLiteral("select a file"));
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("helpButton"));
    help->setToolTip(QStringLiteral("display online help"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_filename, 1);
    bottom->addWidget(select);
    bottom->addWidget(help);
    layout->addLayout(bottom);
    connect(select, &QPushButton::clicked, this, &MacroWindow::selectFile);
    connect(help, &QPushButton::clicked, this, [this] { m_services.desktop.invokeHelp(kHelpPage); });

    // The boxes follow the store whoever changed it: a loaded file, the editor.
    connect(&m_services.macros, &MacroStore::titleChanged, this, [this](int index, const QString& title) {
        QLineEdit* edit = m_titles[size_t(index)];
        // While the operator types, the box already holds the announced text and is left alone;
        // setText would throw the caret to the end on each keystroke. The index needs no check, as
        // the store announces only 0 to 15.
        if (edit->text() != title) {
            const QSignalBlocker quiet(edit);
            edit->setText(title);
        }
    });
    connect(&m_services.macros, &MacroStore::contentsChanged, this,
            [this](int index, const QString& contents) {
                QLineEdit* edit = m_contents[size_t(index)];
                if (edit->text() != contents) {
                    const QSignalBlocker quiet(edit);
                    edit->setText(contents);
                }
            });
    connect(m_editor, &MacroEditorDialog::macroEdited, this,
            [this](int index, const QString& title, const QString& contents) {
                // The boxes are not set here: the store announces what changed and the handlers
                // above update them.
                m_services.macros.setTitle(index, title);
                m_services.macros.setContents(index, contents);
            });
}

MacroWindow::~MacroWindow() = default;

QString MacroWindow::scriptsFolder() const
{
    return m_services.home + QStringLiteral("/Scripts");
}

void MacroWindow::editMacro(int index)
{
    if (index < 0 || index >= MacroBank::kCount)
        return;
    // A minimised window still counts as visible, so it comes back where it was; the stored place
    // is used only when the window is hidden.
    if (!isVisible()) {
        const std::optional<int> left =
            storedNumber(m_services.settings, settings::macroWindowPosition(QStringLiteral("Left")));
        const std::optional<int> top =
            storedNumber(m_services.settings, settings::macroWindowPosition(QStringLiteral("Top")));
        const QRect screen = WindowFrame::screenArea(*this);
        // -1 is a place never saved: the window manager places the window.
        if (left && top && *left != -1 && *top != -1)
            WindowFrame::placeAt(*this, QPoint(WindowPlacement::clampToScreen(*left, screen.width()),
                                               WindowPlacement::clampToScreen(*top, screen.height())));
    }
    showNormal();
    raise();
    activateWindow();
    // From here on saveWindowPlace has a real position to store.
    m_shown = true;
    m_contents[size_t(index)]->setFocus(Qt::OtherFocusReason);
}

void MacroWindow::saveWindowPlace()
{
    if (!m_shown)
        return; // not shown this run: the stored place is still the right one
    // The normal state is asked for first, because the position of a minimised or maximised window
    // is not one to reopen at.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        setWindowState(Qt::WindowNoState);
    const QPoint place = WindowFrame::place(*this);
    m_services.settings.save(settings::macroWindowPosition(QStringLiteral("Left")),
                             QString::number(place.x()));
    m_services.settings.save(settings::macroWindowPosition(QStringLiteral("Top")),
                             QString::number(place.y()));
}

void MacroWindow::loadBank(int bank)
{
    const QString pathname = m_services.files.openFileName(
        this, QStringLiteral("Load ") + MacroStore::bankName(bank) + QStringLiteral(" macros from file"),
        scriptsFolder(), kTextFilter, kTextSuffix);
    // An empty path means no file was chosen, and the bank stays as it is. Otherwise the loaded
    // macros overwrite the bank's stored ones, with no question asked here.
    if (!pathname.isEmpty())
        m_services.macros.loadBank(bank, pathname);
}

void MacroWindow::saveBank(int bank)
{
    const QString pathname = m_services.files.saveFileName(
        this, QStringLiteral("Save ") + MacroStore::bankName(bank) + QStringLiteral(" macros to file"),
        scriptsFolder(), kTextFilter, kTextSuffix);
    // The store writes what it holds, which already includes the latest typing, so the boxes need
    // not be collected first.
    if (!pathname.isEmpty())
        m_services.macros.saveBank(bank, pathname);
}

void MacroWindow::selectFile()
{
    const QString pathname = m_services.files.openFileName(this, QStringLiteral("Select a file"),
                                                           scriptsFolder(), QString(), QString());
    // Only the box changes; the name enters a macro when it is dragged onto a contents box.
    if (!pathname.isEmpty())
        m_filename->setText(pathname);
}

void MacroWindow::openEditor(int index)
{
    // The texts come from the store, not the boxes. There is one editor for all macros, so opening
    // it again replaces whatever was typed there and not confirmed with OK.
    m_editor->editMacro(index, m_names[size_t(index)]->text(), m_services.macros.title(index),
                        m_services.macros.contents(index));
    m_editor->show();
    m_editor->raise();
}

void MacroWindow::closeEvent(QCloseEvent* event)
{
    // The place is read before hide, while the window is still on screen.
    saveWindowPlace();
    if (m_closingAllowed) {
        event->accept();
        return;
    }
    // Ignoring the event keeps the window alive with its boxes and connections, so they go on
    // following the store while it is hidden.
    event->ignore();
    hide();
}

} // namespace tallyburn
