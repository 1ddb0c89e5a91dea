/*
 * Drives the macro window and its editor dialog through real widgets, over a macro store and
 * settings kept in temporary folders. A test builds its own rig, puts its starting state into the
 * settings or the store, and only then makes the window. It then clicks, types, drops or closes,
 * and compares what the widgets show with what the store, settings or saved file hold. File
 * dialogs and the desktop opener are replaced by recorders, so nothing waits for a user.
 */
#include "cluster/ui/FileChooser.h"
#include "common/DesktopShell.h"
#include "common/ErrorLog.h"
#include "config/SettingsKeys.h"
#include "config/SettingsStore.h"
#include "macros/MacroStore.h"
#include "macros/ui/MacroEditorDialog.h"
#include "macros/ui/MacroWindow.h"
#include "support/CollectedMessages.h"
#include "support/ManualClock.h"
#include "support/RecordingOpener.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace tallyburn;

namespace {

// Answers a file dialog at once with a preset path. Opening delegates to saving, so both kinds of
// dialog land in the same two lists in call order, and constLast() is the latest one whichever
// kind it was.
class AnsweringChooser final : public FileChooser {
public:
    QString answer;
    QStringList titles;
    QStringList folders;
    QString saveFileName(QWidget*, const QString& title, const QString& folder, const QString&,
                         const QString&) override
    {
        titles << title;
        folders << folder;
        return answer;
    }
    QString openFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter,
                         const QString& suffix) override
    {
        return saveFileName(parent, title, folder, filter, suffix);
    }
};

// Member order matters: later members are built from earlier ones, and destruction runs backwards.
// The window comes last, so it goes before the services it was given.
struct MacroRig {
    test::TempFolders folders;
    ManualClock clock{QDateTime(QDate(2026, 12, 20), QTime(14, 5, 42), Qt::UTC)};
    ErrorLog log{folders.home() + QStringLiteral("/ErrorLog.txt"), clock};
    SettingsStore settings{folders.configRoot(), &log};
    test::CollectedMessages messages;
    test::RecordingOpener opener;
    DesktopShell desktop{folders.home(), log, messages, opener};
    AnsweringChooser files;
    MacroStore macros{settings, log};
    std::unique_ptr<MacroWindow> window;

    // The bank test saves to Scripts/bank.txt, so the folder is there from the start.
    MacroRig() { QDir().mkpath(folders.home() + QStringLiteral("/Scripts")); }
    // Separate from the constructor so that a test can fill the settings and the store first.
    // Until it has run, window is null and find() and contents() must not be called.
    MacroWindow& make()
    {
        window = std::make_unique<MacroWindow>(
            MacroWindow::Services{macros, settings, desktop, files, folders.home()});
        return *window;
    }
    // Looks a widget up by object name and type; findChild gives null when either differs, and
    // callers use the result unchecked.
    template <typename T> T* find(const QString& name) { return window->findChild<T*>(name); }
    MacroContentsEdit* contents(int index)
    {
        return find<MacroContentsEdit>(QStringLiteral("macroContentsEdit%1").arg(index));
    }
};

} // namespace

// Qt Test runs the private slots as tests, and pairs a slot with the one of the same name plus
// _data to get its rows.
class TestMacroWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTheStoredMacrosWithTheirNames();
    void dropInsertsTheFileAtTheCaret_data();
    void dropInsertsTheFileAtTheCaret();
    void editorOkKeepsAndCancelDrops();
    void editorGrowsButNeverShrinksBelowItsFirstSize();
    void banksGoThroughTheFileDialogs();
    void placeIsSavedAtCloseAndUsedAgain();
};

void TestMacroWindow::showsTheStoredMacrosWithTheirNames()
{
    MacroRig rig;
    rig.settings.save(settings::macroTitle(9), QStringLiteral("Bye"));
    rig.settings.save(settings::macroContent(9), QStringLiteral("BYE"));
    MacroWindow& window = rig.make();
    QCOMPARE(window.windowTitle(), QStringLiteral("Tallyburn Macros"));
    // Macros count from 0 with eight to a bank, and the ALT bank starts at 8 with F5. Index 9 is
    // therefore its second macro, ALT F6.
    QCOMPARE(rig.find<QLabel>(QStringLiteral("fLabel9"))->text(), QStringLiteral("ALT F6"));
    QCOMPARE(rig.find<QLineEdit>(QStringLiteral("macroTitleEdit9"))->text(), QStringLiteral("Bye"));
    QCOMPARE(rig.contents(9)->text(), QStringLiteral("BYE"));
    QCOMPARE(rig.contents(9)->toolTip(),
             QStringLiteral("specification of the ALT F6 macro; double-click for multiline editor"));

    // Read back with the window still open: a typed title reaches the settings without a close or
    // a save step.
    QTest::keyClicks(rig.find<QLineEdit>(QStringLiteral("macroTitleEdit1")), QStringLiteral("SH/DX"));
    QCOMPARE(rig.settings.get(settings::macroTitle(1)), QStringLiteral("SH/DX"));

    test::writeFile(rig.folders.home() + QStringLiteral("/Help/Macros.htm"), "<html></html>");
    rig.find<QPushButton>(QStringLiteral("helpButton"))->click();
    // Comparing the whole list also proves that one click opens the page exactly once.
    QCOMPARE(rig.opener.opened, QStringList{rig.folders.home() + QStringLiteral("/Help/Macros.htm")});
}

void TestMacroWindow::dropInsertsTheFileAtTheCaret_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("after");
    QTest::newRow("empty box") << "" << 0 << "<file: /tmp/cq.txt>";
    QTest::newRow("caret inside") << "abcdef" << 3 << "abc<file: /tmp/cq.txt>def";
    // A caret at 0 in a filled box counts as not placed, so the name goes after "abc" rather than
    // before it.
    QTest::newRow("caret at the start appends") << "abc" << 0 << "abc<file: /tmp/cq.txt>";
    QTest::newRow("caret at the end") << "ab" << 2 << "ab<file: /tmp/cq.txt>";
}

void TestMacroWindow::dropInsertsTheFileAtTheCaret()
{
    QFETCH(QString, before);
    QFETCH(int, caret);
    QFETCH(QString, after);
    MacroRig rig;
    rig.macros.setContents(4, before);
    rig.make();
    MacroContentsEdit* box = rig.contents(4);
    box->setCursorPosition(caret);
    // The events hold only a pointer to this object, so it has to outlive both of them.
    QMimeData mime;
    mime.setData(MacroContentsEdit::kFilenameMime, QByteArrayLiteral("/tmp/cq.txt"));
    // Dropped at the box's far end: the caret decides, not where the mouse let go. The
    // application hands a drop only to the widget that accepted the drag's entry.
    const QPoint end(box->width() - 1, 1);
    QDragEnterEvent enter(end, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(end), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(box->text(), after);
    // The box and the store are checked separately, since a drop must change the macro itself and
    // not just the text on show.
    QCOMPARE(rig.macros.contents(4), after);
}

void TestMacroWindow::editorOkKeepsAndCancelDrops()
{
    MacroRig rig;
    rig.macros.setTitle(8, QStringLiteral("Two"));
    rig.macros.setContents(8, QStringLiteral("first\r\nsecond"));
    MacroWindow& window = rig.make();
    QTest::mouseDClick(rig.contents(8), Qt::LeftButton);
    // The same dialog serves all the openings below, so this reference and the two field pointers
    // stay good throughout.
    MacroEditorDialog& editor = window.editor();
    QVERIFY(editor.isVisible());
    QCOMPARE(editor.windowTitle(), QStringLiteral("Tallyburn ALT F5 Macro Editor"));
    auto* title = editor.findChild<QLineEdit*>(QStringLiteral("macroTitleEdit"));
    auto* text = editor.findChild<QPlainTextEdit*>(QStringLiteral("editorEdit"));
    QCOMPARE(title->text(), QStringLiteral("Two"));
    // The store keeps CR LF, while a QPlainTextEdit hands its text back with a bare LF.
    QCOMPARE(text->toPlainText(), QStringLiteral("first\nsecond"));

    // Cancel: the macro stays, the fields are emptied.
    text->setPlainText(QStringLiteral("dropped"));
    editor.findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    QVERIFY(!editor.isVisible());
    QVERIFY(title->text().isEmpty());
    QVERIFY(text->toPlainText().isEmpty());
    QCOMPARE(rig.macros.contents(8), QStringLiteral("first\r\nsecond"));

    // The close box only hides: the fields keep what was typed.
    window.openEditor(8);
    text->setPlainText(QStringLiteral("kept"));
    editor.close();
    QVERIFY(!editor.isVisible());
    QCOMPARE(text->toPlainText(), QStringLiteral("kept"));

    // OK: the texts become the macro's, with CR LF where lines break.
    window.openEditor(8);
    title->setText(QStringLiteral("Three"));
    text->setPlainText(QStringLiteral("one\ntwo\nthree"));
    editor.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    QVERIFY(!editor.isVisible());
    QVERIFY(title->text().isEmpty());
    QCOMPARE(rig.macros.title(8), QStringLiteral("Three"));
    QCOMPARE(rig.macros.contents(8), QStringLiteral("one\r\ntwo\r\nthree"));
    // The window's own row follows the change made in the dialog.
    QCOMPARE(rig.find<QLineEdit>(QStringLiteral("macroTitleEdit8"))->text(), QStringLiteral("Three"));
}

void TestMacroWindow::editorGrowsButNeverShrinksBelowItsFirstSize()
{
    MacroRig rig;
    MacroWindow& window = rig.make();
    window.openEditor(0);
    MacroEditorDialog& editor = window.editor();
    auto* text = editor.findChild<QPlainTextEdit*>(QStringLiteral("editorEdit"));
    QTRY_VERIFY(editor.isVisible());
    // Measured once the dialog is visible, when its layout has given the text box its real size.
    const QSize first = editor.size();
    const QSize area = text->size();
    editor.resize(first + QSize(100, 80));
    // The whole increase must go to the text box; the other widgets take none of it.
    QTRY_COMPARE(text->size(), area + QSize(100, 80));
    editor.resize(first - QSize(100, 80));
    // The dialog is 100 by 80 larger than first at this point, so a match means it did shrink, but
    // stopped at first although a smaller size was requested.
    QTRY_COMPARE(editor.size(), first);
}

void TestMacroWindow::banksGoThroughTheFileDialogs()
{
    MacroRig rig;
    // Numbered texts make a macro that lands in the wrong place visible.
    for (int k = 0; k < 8; ++k) {
        rig.macros.setTitle(k, QStringLiteral("n%1").arg(k));
        rig.macros.setContents(k, QStringLiteral("c%1").arg(k));
    }
    MacroWindow& window = rig.make();
    const QString file = rig.folders.home() + QStringLiteral("/Scripts/bank.txt");
    rig.files.answer = file;
    rig.find<QPushButton>(QStringLiteral("saveButton0"))->click();
    QCOMPARE(rig.files.titles.constLast(), QStringLiteral("Save normal macros to file"));
    QCOMPARE(rig.files.folders.constLast(), rig.folders.home() + QStringLiteral("/Scripts"));
    // Reads the file just saved from macros 0 to 7 into 8 to 15, so "n2" of macro 2 must turn up
    // in macroTitleEdit10.
    rig.find<QPushButton>(QStringLiteral("loadButton1"))->click();
    QCOMPARE(rig.files.titles.constLast(), QStringLiteral("Load ALT macros from file"));
    for (int k = 0; k < 8; ++k) {
        QCOMPARE(rig.find<QLineEdit>(QStringLiteral("macroTitleEdit%1").arg(k + 8))->text(),
                 QStringLiteral("n%1").arg(k));
        QCOMPARE(rig.contents(k + 8)->text(), QStringLiteral("c%1").arg(k));
    }
    // Select puts the chosen file in the box that is dragged onto a contents.
    rig.find<QPushButton>(QStringLiteral("selectButton"))->click();
    QCOMPARE(rig.files.folders.constLast(), rig.folders.home() + QStringLiteral("/Scripts"));
    QCOMPARE(rig.find<QLineEdit>(QStringLiteral("macroFilenameEdit"))->text(), file);

    // A cancelled dialog changes nothing.
    rig.files.answer.clear();
    rig.macros.setTitle(8, QStringLiteral("mine"));
    window.loadBank(1);
    // Had the bank been loaded, the title would be "n0" from the file.
    QCOMPARE(rig.macros.title(8), QStringLiteral("mine"));
    window.selectFile();
    QCOMPARE(rig.find<QLineEdit>(QStringLiteral("macroFilenameEdit"))->text(), file);
    rig.macros.setTitle(0, QStringLiteral("changed"));
    window.saveBank(0);
    // The file starts with the first macro's title and CR LF. A save would have replaced "n0" with
    // "changed".
    QCOMPARE(test::readFile(file).left(4), QByteArray("n0\r\n"));
    QVERIFY(!rig.log.hasLogged());
}

void TestMacroWindow::placeIsSavedAtCloseAndUsedAgain()
{
    MacroRig rig;
    // Stored before the window is made, so that the position is there for it to read.
    rig.settings.save(settings::macroWindowPosition(QStringLiteral("Left")), QStringLiteral("40"));
    rig.settings.save(settings::macroWindowPosition(QStringLiteral("Top")), QStringLiteral("30"));
    MacroWindow& window = rig.make();
    window.editMacro(3);
    QVERIFY(window.isVisible());
    // focusWidget() names the child that has or would get the focus, so the check does not depend
    // on the window system activating the window.
    QCOMPARE(window.focusWidget(), rig.contents(3));
    window.close();
    QVERIFY(!window.isVisible());
    // Closing must leave the coordinates the window was opened with, free of any drift from the
    // window frame.
    QCOMPARE(rig.settings.get(settings::macroWindowPosition(QStringLiteral("Left"))), QStringLiteral("40"));
    QCOMPARE(rig.settings.get(settings::macroWindowPosition(QStringLiteral("Top"))), QStringLiteral("30"));
}

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(TestMacroWindow)
#include "tst_macrowindow.moc"
