#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

namespace tallyburn {

// One topic a program of the suite offers to its siblings, on the session bus: the object
// /<Topic> of the bus name org.corvalet.<Application> with the interface org.corvalet.Link.
// A sibling reads an item with Request, follows it through ItemChanged (an automatic link)
// and runs a command with Execute, whose answer says accepted or refused. The bus name and
// its owner are the business of whoever offers the topics (a program offers several under
// one name); see docs/sibling-links.md.
class LinkTopic : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.corvalet.Link")
public:
    // Decides whether a command executed on this topic is accepted.
    using CommandHandler = std::function<bool(const QString& command)>;

    static QString interfaceName() { return QStringLiteral("org.corvalet.Link"); }
    // "CI-V Tolvane" → "org.corvalet.CI_V_Tolvane": a bus name element takes letters,
    // digits and "_" only.
    static QString busName(const QString& application);
    // "DDEServer" → "/DDEServer".
    static QString objectPath(const QString& topic);

    LinkTopic(QDBusConnection bus, QString topic, QObject* parent = nullptr);
    ~LinkTopic() override;

    QString topic() const { return m_topic; }
    // Puts the object on the bus; false when the path is taken or the bus is missing.
    bool offer();
    void withdraw();

    // Offers an item or changes its value; a change is announced to the automatic links.
    void setItem(const QString& item, const QString& value);
    void setCommandHandler(CommandHandler handler) { m_handler = std::move(handler); }

public Q_SLOTS:
    // The D-Bus methods. An item this topic does not offer is an error reply, so that the
    // sibling's link fails to open as it would with a program that is not there.
    QString Request(const QString& item);
    bool Execute(const QString& command);

Q_SIGNALS:
    // On the bus.
    Q_SCRIPTABLE void ItemChanged(const QString& item, const QString& value);
    // In this program only: a sibling asked for an item, known or not.
    void itemRequested(const QString& item);

private:
    QDBusConnection m_bus;
    QString m_topic;
    QMap<QString, QString> m_items;
    CommandHandler m_handler;
    bool m_offered = false;
};

} // namespace tallyburn
