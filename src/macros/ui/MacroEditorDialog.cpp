/*
 * Edits one macro's title and contents in a dialog that never touches the macro store. editMacro
 * fills the fields and remembers the index; OK sends that index back with both texts through
 * macroEdited, and the receiver does the saving. Line breaks are LF inside the text area and CR LF
 * outside it, converted on the way in and out.
 */
#include "macros/ui/MacroEditorDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tallyburn {

MacroEditorDialog::MacroEditorDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("macroEditorDialog"));
    auto* titleLabel = new QLabel(QStringLiteral("Title:"), this);
    m_titleEdit = new QLineEdit(this);
    m_titleEdit->setObjectName(QStringLiteral("macroTitleEdit"));
    m_titleEdit->setToolTip(QStringLiteral("macro title - edit as desired"));
    titleLabel->setBuddy(m_titleEdit);
    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("editorEdit"));
    m_editor->setToolTip(QStringLiteral("macro specification - edit as desired"));
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setToolTip(QStringLiteral("click to implent changes"));
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setToolTip(QStringLiteral("click to abandon changes"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(titleLabel, 0, 0);
    layout->addWidget(m_titleEdit, 0, 1);
    // The text area takes whatever the window gains or loses; the rest keeps its margins.
    layout->addWidget(m_editor, 1, 0, 1, 2);
    layout->setRowStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons, 2, 0, 1, 2);

    connect(okButton, &QPushButton::clicked, this, [this] {
        // The editor's lines are kept with the CR LF breaks the operator typed.
        QString contents = m_editor->toPlainText();
        // toPlainText separates lines with LF alone, so no existing CR can be doubled here.
        contents.replace(u'\n', QStringLiteral("\r\n"));
        const QString title = m_titleEdit->text();
        // Index and texts are copied before the fields are emptied, and the signal comes last, so
        // a slot that calls editMacro again does not have its new texts wiped.
        const int index = m_index;
        clearFields();
        hide();
        Q_EMIT macroEdited(index, title, contents);
    });
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        clearFields();
        hide();
    });

    resize(sizeHint().expandedTo(QSize(420, 240)));
    // Never smaller than it opens: the buttons and the title stay usable.
    setMinimumSize(size());
}

void MacroEditorDialog::editMacro(int index, const QString& name, const QString& title,
                                  const QString& contents)
{
    m_index = index;
    setWindowTitle(QStringLiteral("Tallyburn ") + name + QStringLiteral(" Macro Editor"));
    m_titleEdit->setText(title);
    QString lines = contents;
    // CR LF goes first; otherwise its CR and LF would each become a break and show an empty line
    // between. Lone CRs and LFs become breaks too, and so return as CR LF after OK.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    m_editor->setPlainText(lines);
}

void MacroEditorDialog::clearFields()
{
    m_titleEdit->clear();
    m_editor->clear();
}

} // namespace tallyburn
