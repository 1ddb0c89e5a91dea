/*
 * Keeps passwords as items of the desktop's Secret Service and fetches them again over D-Bus. Both
 * store() and lookup() first make sure that an unlocked default collection exists, then open a
 * session, make one call that carries the secret, and close the session. Items are recognised by a
 * pair of attributes built from the account name, not by their object path. Each step blocks for
 * at most the configured timeout per call, and a failure puts its reason in m_lastError.
 */
#include "config/SecretServiceClient.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QMap>

namespace {

// The (oayays) secret structure of the Secret Service API.
struct SecretStruct {
    // The session under which the secret is handed over; the service expects the path that
    // openSession() returned.
    QDBusObjectPath session;
    // Data for the session's encryption; it stays empty because the sessions opened here are
    // "plain".
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// The order of the fields is the wire format: o for the path, ay for each byte array, s for the
// content type. Reordering them changes the signature and the service would no longer accept the
// call.
QDBusArgument& operator<<(QDBusArgument& argument, const SecretStruct& secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

// Must read the fields in exactly the order in which the operator above writes them.
const QDBusArgument& operator>>(const QDBusArgument& argument, SecretStruct& secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

} // namespace

// The macro has to stand at global scope, which is why the structure lies outside the tallyburn
// namespace. QVariant::fromValue() and the D-Bus registration both need it.
Q_DECLARE_METATYPE(SecretStruct)

namespace tallyburn {

namespace {

using StringMap = QMap<QString, QString>;

const QString kService = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kCollectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString kItemInterface = QStringLiteral("org.freedesktop.Secret.Item");
const QString kSessionInterface = QStringLiteral("org.freedesktop.Secret.Session");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// The service answers with the path "/" where it has no object to name: no default collection, or
// no prompt needed.
const QString kNoObject = QStringLiteral("/");

// Qt can put these two types into a D-Bus message only after they are registered. The static
// initialiser does it once, however many clients are created.
void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<SecretStruct>();
        qDBusRegisterMetaType<StringMap>();
        return true;
    }();
    Q_UNUSED(registered);
}

// Used for storing and for searching alike, so the two find the same item. Changing a name or
// value here would leave passwords already stored out of reach.
StringMap attributesOf(const QString& account)
{
    return StringMap{{QStringLiteral("application"), QStringLiteral("Tallyburn")},
                     {QStringLiteral("setting"), account}};
}

} // namespace

SecretServiceClient::SecretServiceClient(QDBusConnection bus, int timeoutMs)
    : m_bus(std::move(bus)), m_timeoutMs(timeoutMs)
{
    registerTypes();
}

bool SecretServiceClient::isAvailable()
{
    return unlockedDefaultCollection().has_value();
}

// Goes from bus to service to collection to lock state, and each step needs the one before.
// Returns the collection's object path, which store() uses as the target of its call; the state is
// asked anew each time because the user can lock the collection at any moment.
std::optional<QString> SecretServiceClient::unlockedDefaultCollection()
{
    if (!m_bus.isConnected() || !m_bus.interface()) {
        m_lastError = QStringLiteral("no session bus");
        return std::nullopt;
    }
    // Only a running service: no bus activation.
    const QDBusReply<bool> owned = m_bus.interface()->isServiceRegistered(kService);
    if (!owned.isValid() || !owned.value()) {
        m_lastError = QStringLiteral("no credential store on the session bus");
        return std::nullopt;
    }
    // The alias "default" is turned into the path of the real collection, whatever its name is.
    QDBusMessage alias = QDBusMessage::createMethodCall(kService, kServicePath, kServiceInterface,
                                                        QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    const QDBusMessage aliasReply = m_bus.call(alias, QDBus::Block, m_timeoutMs);
    // A timeout also arrives here, as an error message in place of a reply, and its text is added
    // to ours.
    if (aliasReply.type() != QDBusMessage::ReplyMessage || aliasReply.arguments().isEmpty()) {
        m_lastError = QStringLiteral("the credential store does not answer: ") + aliasReply.errorMessage();
        return std::nullopt;
    }
    const QString collection = aliasReply.arguments().at(0).value<QDBusObjectPath>().path();
    if (collection.isEmpty() || collection == kNoObject) {
        m_lastError = QStringLiteral("the credential store has no default collection");
        return std::nullopt;
    }
    // Locked is a property, so it is read through the standard Properties interface, with the
    // owning interface and the property name as arguments.
    QDBusMessage locked =
        QDBusMessage::createMethodCall(kService, collection, kPropertiesInterface, QStringLiteral("Get"));
    locked << kCollectionInterface << QStringLiteral("Locked");
    const QDBusMessage lockedReply = m_bus.call(locked, QDBus::Block, m_timeoutMs);
    if (lockedReply.type() != QDBusMessage::ReplyMessage || lockedReply.arguments().isEmpty()) {
        m_lastError = QStringLiteral("the credential store does not answer: ") + lockedReply.errorMessage();
        return std::nullopt;
    }
    // Get wraps its result in a D-Bus variant, so the value must be unwrapped before it can be
    // read as a bool.
    if (lockedReply.arguments().at(0).value<QDBusVariant>().variant().toBool()) {
        m_lastError = QStringLiteral("the default collection of the credential store is locked");
        return std::nullopt;
    }
    return collection;
}

std::optional<QString> SecretServiceClient::openSession()
{
    // "plain": the secret travels over the user's own session bus, as with every local
    // client of the service; it is never written anywhere by us.
    QDBusMessage open = QDBusMessage::createMethodCall(kService, kServicePath, kServiceInterface,
                                                       QStringLiteral("OpenSession"));
    // The method takes the algorithm's name and a variant with the algorithm's input; QDBusVariant
    // is what makes Qt send the second one as a variant.
    open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
    const QDBusMessage reply = m_bus.call(open, QDBus::Block, m_timeoutMs);
    // The reply holds the algorithm's output and then the session path, so fewer than two values
    // is no usable answer.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
        m_lastError = QStringLiteral("cannot open a credential store session: ") + reply.errorMessage();
        return std::nullopt;
    }
    return reply.arguments().at(1).value<QDBusObjectPath>().path();
}

// The result is ignored: the secret has been handed over or refused by then, and a failed close
// changes nothing about that.
void SecretServiceClient::closeSession(const QString& session)
{
    const QDBusMessage close =
        QDBusMessage::createMethodCall(kService, session, kSessionInterface, QStringLiteral("Close"));
    m_bus.call(close, QDBus::Block, m_timeoutMs);
}

// True only when the service created or replaced the item without asking for anything more.
bool SecretServiceClient::store(const QString& account, const QByteArray& secret)
{
    const std::optional<QString> collection = unlockedDefaultCollection();
    if (!collection)
        return false;
    const std::optional<QString> session = openSession();
    if (!session)
        return false;

    QVariantMap properties;
    // The service expects property names in full, here "org.freedesktop.Secret.Item.Label".
    properties.insert(kItemInterface + QStringLiteral(".Label"),
                      QString(QStringLiteral("Tallyburn ") + account));
    properties.insert(kItemInterface + QStringLiteral(".Attributes"),
                      QVariant::fromValue(attributesOf(account)));
    SecretStruct payload{QDBusObjectPath(*session), QByteArray(), secret, QStringLiteral("text/plain")};

    QDBusMessage create = QDBusMessage::createMethodCall(kService, *collection, kCollectionInterface,
                                                         QStringLiteral("CreateItem"));
    // The final true asks to replace an item with the same attributes, so a changed password
    // overwrites the old one and leaves no second match for lookup().
    create << properties << QVariant::fromValue(payload) << true;
    const QDBusMessage reply = m_bus.call(create, QDBus::Block, m_timeoutMs);
    // Closed before the reply is examined, so that none of the returns below leaves a session
    // open.
    closeSession(*session);
    // The two values are the path of the item and the path of a prompt.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
        m_lastError = QStringLiteral("the credential store refused the password: ") + reply.errorMessage();
        return false;
    }
    // A prompt means the store wants the user first; we do not run prompts, so it is not stored.
    if (reply.arguments().at(1).value<QDBusObjectPath>().path() != kNoObject) {
        m_lastError = QStringLiteral("the credential store asks for confirmation");
        return false;
    }
    return true;
}

// The collection's path is not needed here, only the fact that it is unlocked: SearchItems is
// asked of the service as a whole and matches by attributes.
std::optional<QByteArray> SecretServiceClient::lookup(const QString& account)
{
    if (!unlockedDefaultCollection())
        return std::nullopt;
    QDBusMessage search = QDBusMessage::createMethodCall(kService, kServicePath, kServiceInterface,
                                                         QStringLiteral("SearchItems"));
    search << QVariant::fromValue(attributesOf(account));
    const QDBusMessage found = m_bus.call(search, QDBus::Block, m_timeoutMs);
    if (found.type() != QDBusMessage::ReplyMessage || found.arguments().isEmpty()) {
        m_lastError = QStringLiteral("the credential store does not answer: ") + found.errorMessage();
        return std::nullopt;
    }
    // The service returns two lists, unlocked items first and locked ones second. Only the first
    // is read, so a password in a locked item is reported as not held.
    const auto unlocked = qdbus_cast<QList<QDBusObjectPath>>(found.arguments().at(0));
    if (unlocked.isEmpty()) {
        m_lastError = QStringLiteral("the credential store holds no password for ") + account;
        return std::nullopt;
    }
    const std::optional<QString> session = openSession();
    if (!session)
        return std::nullopt;
    // Should several items match, the first one listed is used.
    QDBusMessage get = QDBusMessage::createMethodCall(kService, unlocked.first().path(), kItemInterface,
                                                      QStringLiteral("GetSecret"));
    get << QVariant::fromValue(QDBusObjectPath(*session));
    const QDBusMessage reply = m_bus.call(get, QDBus::Block, m_timeoutMs);
    closeSession(*session);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        m_lastError =
            QStringLiteral("the credential store does not give the password: ") + reply.errorMessage();
        return std::nullopt;
    }
    // Of the structure only the value matters to the caller; these are the bytes that store() was
    // given.
    return qdbus_cast<SecretStruct>(reply.arguments().at(0)).value;
}

} // namespace tallyburn
