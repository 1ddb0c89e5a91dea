#pragma once

#include <QLineEdit>
#include <QWidget>

#include <array>

class QLabel;

namespace tallyburn {

class DesktopShell;
class FileChooser;
class MacroEditorDialog;
class MacroStore;
class SettingsStore;

// A macro's contents box: a double-click asks for the multi-line editor, and the file name
// box of the window dropped on it inserts "<file: name>" at the caret.
class MacroContentsEdit : public QLineEdit {
    Q_OBJECT
public:
    static inline const QString kFilenameMime = QStringLiteral("application/x-tallyburn-macro-filename");

    using QLineEdit::QLineEdit;

Q_SIGNALS:
    void editorRequested();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// The file name box: dragged onto a contents box, it gives its text as a file inclusion.
class MacroFilenameEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint m_pressedAt;
    bool m_pressed = false;
};

// The macro window: both banks' titles and contents, Load and Save per bank, the file name
// to drag into a contents. Every edit goes to the macro store at once, which tells the
// windows showing that bank. It lives for the whole run; its close box only hides it.
class MacroWindow : public QWidget {
    Q_OBJECT
public:
    struct Services {
        MacroStore& macros;
        SettingsStore& settings;
        DesktopShell& desktop;
        FileChooser& files;
        QString home; // the file dialogs open in its Scripts folder
    };

    static inline const QString kHelpPage = QStringLiteral("Macros.htm");

    explicit MacroWindow(const Services& services, QWidget* parent = nullptr);
    ~MacroWindow() override;

    // Shows the window at its saved place (restored when minimised) with the caret in the
    // contents of macro `index` 0..15.
    void editMacro(int index);
    // The frame's place under MacrosLeft and MacrosTop, when the window has been shown.
    void saveWindowPlace();
    void allowClose() { m_closingAllowed = true; }

    void loadBank(int bank);
    void saveBank(int bank);
    void selectFile();
    void openEditor(int index);

    MacroEditorDialog& editor() { return *m_editor; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString scriptsFolder() const;

    Services m_services;
    std::array<QLineEdit*, 16> m_titles{};
    std::array<MacroContentsEdit*, 16> m_contents{};
    std::array<QLabel*, 16> m_names{};
    MacroFilenameEdit* m_filename = nullptr;
    MacroEditorDialog* m_editor = nullptr;
    bool m_shown = false;
    bool m_closingAllowed = false;
};

} // namespace tallyburn
