#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace tallyburn {

// The multi-line editor of one macro. Not modal: the operator may look at the cluster
// windows while writing. OK hands the texts back and empties the fields; Cancel empties
// them; the close box only hides it, keeping what was typed.
class MacroEditorDialog : public QDialog {
    Q_OBJECT
public:
    explicit MacroEditorDialog(QWidget* parent = nullptr);

    // name is "F5".."ALT F12"; the contents' CR LF breaks become the editor's lines.
    void editMacro(int index, const QString& name, const QString& title, const QString& contents);
    int macroIndex() const { return m_index; }

Q_SIGNALS:
    // The contents hold CR LF where the operator broke lines.
    void macroEdited(int index, const QString& title, const QString& contents);

private:
    void clearFields();

    QLineEdit* m_titleEdit = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    int m_index = -1;
};

} // namespace tallyburn
