#pragma once

#include "common/DesktopShell.h"

#include <QObject>

namespace tallyburn {

// The widget-free opener: runs xdg-open, which hands the document to the desktop's default
// handler. xdg-open's exit code tells whether a handler was found; it is read when the
// process ends, without waiting for it.
class XdgDocumentOpener final : public QObject, public DocumentOpener {
    Q_OBJECT
public:
    explicit XdgDocumentOpener(QObject* parent = nullptr);
    ~XdgDocumentOpener() override;

    void open(const QString& pathname, FailureHandler onFailure) override;
};

} // namespace tallyburn
