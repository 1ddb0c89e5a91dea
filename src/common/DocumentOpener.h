#pragma once

#include <QString>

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

} // namespace tallyburn
