#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tallyburn {

// Opens a document with the desktop's default handler for it (a help page in the default
// browser). The answer may arrive after open() has returned, since asking the desktop must
// not hold up the event loop: onFailure is then called once with a description of what
// went wrong, or never when the desktop took the document.
class DocumentOpener {
public:
    using FailureHandler = std::function<void(const QString& description)>;

    virtual ~DocumentOpener() = default;
    virtual void open(const QString& pathname, FailureHandler onFailure) = 0;
};

class DocumentOpener;
class ErrorLog;
class UserMessages;

// Help pages and documents through the desktop. Help pages live in the Help folder of the
// program folder; the operator may name a browser for them (BrowserPathname), otherwise the
// desktop opens them with its default handler.
class DesktopShell {
public:
    enum class Operation {
        OpenDocument, // hand the file to the desktop's default handler
        RunProgram,   // start the file as a program with the arguments
    };

    DesktopShell(QString programFolder, ErrorLog& log, UserMessages& messages, DocumentOpener& opener);

    // Empty: the desktop's default handler. Handed over when the configuration is loaded.
    void setHelpBrowser(const QString& browserPathname) { m_helpBrowser = browserPathname; }
    QString helpBrowser() const { return m_helpBrowser; }

    // <program folder>/Help/<helpFileName>
    QString helpPagePathname(const QString& helpFileName) const;

    // Shows the help page. A missing page is a message to the operator ("missing help file: "
    // and the pathname); a page that cannot be handed on is logged. False when it was not.
    bool invokeHelp(const QString& helpFileName);

    // A program that cannot be started, or a document the desktop has no handler for, is
    // logged under Common.RunShellExecute. The desktop may answer after this returns, so
    // true means only that the request went out.
    bool runShellExecute(Operation operation, const QString& file, const QStringList& arguments = {},
                         const QString& workingDirectory = {});

private:
    QString m_programFolder;
    ErrorLog& m_log;
    UserMessages& m_messages;
    DocumentOpener& m_opener;
    QString m_helpBrowser;
};

} // namespace tallyburn
