#include "atspi.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace {

// ---- Events on the bridge's connection ----

// An accessible object as AT-SPI names it: the application's bus name and the object's path.
struct Reference {
    QString service;
    QDBusObjectPath path;
};

} // namespace

Q_DECLARE_METATYPE(Reference)

namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const Reference& reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Reference& reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

// The connection that Qt's bridge opened to the accessibility bus (it names it "a11y"); not
// connected while the bridge is down.
QDBusConnection bridge_bus() { return QDBusConnection(QStringLiteral("a11y")); }

// The path under which the bridge serves an interface.
QString path_of(QAccessibleInterface* iface)
{
    return QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(iface));
}

QVariant reference_to(const QDBusConnection& bus, const QString& path)
{
    return QVariant::fromValue(Reference { bus.baseService(), QDBusObjectPath(path) });
}

} // namespace

namespace atspi {

void send_event_of(const QString& event_class, QAccessibleInterface* source, const QString& kind,
    const QString& detail, int detail1, int detail2, const QVariant& data)
{
    static const QMetaType registered = qDBusRegisterMetaType<Reference>();
    (void)registered;
    QDBusConnection bus = bridge_bus();
    if (!source || !bus.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(path_of(source), QStringLiteral("org.a11y.atspi.Event.") + event_class, kind);
    signal.setArguments({ detail, detail1, detail2, QVariant::fromValue(QDBusVariant(data)),
        reference_to(bus, QStringLiteral("/org/a11y/atspi/accessible/root")) });
    bus.send(signal);
}

void send_event(QAccessibleInterface* source, const QString& kind, const QString& detail, int detail1,
    int detail2, const QVariant& data)
{
    send_event_of(QStringLiteral("Object"), source, kind, detail, detail1, detail2, data);
}

QVariant object_data(QAccessibleInterface* object) { return reference_to(bridge_bus(), path_of(object)); }

QVariant null_object() { return reference_to(bridge_bus(), QStringLiteral("/org/a11y/atspi/null")); }

} // namespace atspi

namespace {

using atspi::object_data;
using atspi::send_event;
using atspi::send_event_of;

void notify(QAccessibleInterface* iface, QAccessible::Event event)
{
    if (!iface)
        return;
    QAccessibleEvent e(iface, event);
    QAccessible::updateAccessibility(&e);
}

// ---- A bridge that comes up late ----

// Qt's bridge joins the accessibility bus only once the bus has answered it, which on a busy
// machine can be after the window was shown, activated and given its focus. Those events were
// never sent, so a screen reader that was already running knows of no window and says nothing
// until the player presses a key. When the bridge comes up with a window active, its
// activation and its focus are told then, as they would have been.
void tell_active_window()
{
    QWidget* window = QApplication::activeWindow();
    QAccessibleInterface* iface = window ? QAccessible::queryAccessibleInterface(window) : nullptr;
    if (!iface || !QAccessible::isActive())
        return;
    send_event_of(QStringLiteral("Window"), iface, QStringLiteral("Activate"), {}, 0, 0, iface->text(QAccessible::Name));
    send_event(iface, QStringLiteral("StateChanged"), QStringLiteral("active"), 1, 0, object_data(iface));
    if (QWidget* focus = QApplication::focusWidget())
        notify(QAccessible::queryAccessibleInterface(focus), QAccessible::Focus);
}

// ---- A registry that starts again ----

// Qt's bridge registers the application with the bus's registry (at-spi2-registryd) once, when it
// joins the bus. A registry that ends and starts again (the bus starts it anew for the next
// screen reader that asks) knows nothing of the application: the program registers again with
// each new registry, without waiting for its answer, and tells it the active window.
void embed_again()
{
    QDBusConnection bus = bridge_bus();
    if (!bus.isConnected())
        return;
    static const QMetaType registered = qDBusRegisterMetaType<Reference>();
    (void)registered;
    const QString root = QStringLiteral("/org/a11y/atspi/accessible/root");
    QDBusMessage embed = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"), root,
        QStringLiteral("org.a11y.atspi.Socket"), QStringLiteral("Embed"));
    embed.setArguments({ reference_to(bus, root) });
    bus.asyncCall(embed);
    QMetaObject::invokeMethod(qApp, tell_active_window, Qt::QueuedConnection);
}

void watch_the_registry()
{
    static QDBusServiceWatcher* watcher = nullptr;
    QDBusConnection bus = bridge_bus();
    if (watcher || !bus.isConnected())
        return;
    watcher = new QDBusServiceWatcher(QStringLiteral("org.a11y.atspi.Registry"), bus,
        QDBusServiceWatcher::WatchForRegistration, qApp);
    QObject::connect(watcher, &QDBusServiceWatcher::serviceRegistered, qApp, [] { embed_again(); });
}

// ---- A bus that stops answering ----

// Qt's bridge hands every key that the player types to the registry first (where a screen reader
// listens for keys) and holds it until the answer, or 100 ms. While the bus or the registry does
// not answer, every key would come 100 ms late. From the first key that went unanswered until
// the bus and the registry answer again, the keys pass the bridge by: they go to the window as
// they come, and the screen reader hears of them from the window's own events. When the first
// key goes unanswered, the bridge queues the keys it held for the window; a key that passes the
// bridge is queued behind them, so that the keys reach the window in the order they were typed
// (handed to the window at once, a key typed just then overtook the ones held).
class KeysPastAStalledBus : public QObject {
public:
    bool stalled { false };

    void unanswered()
    {
        if (!stalled) {
            stalled = true;
            // Installed last, so it sees the keys before the bridge's own filter does.
            qApp->installEventFilter(this);
        }
        probe();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!stalled || !event->spontaneous() || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        // The same key again, not from the window system: the bridge passes such keys on.
        const auto* key = static_cast<QKeyEvent*>(event);
        QCoreApplication::postEvent(watched, new QKeyEvent(key->type(), key->key(), key->modifiers(),
            key->nativeScanCode(), key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
            key->isAutoRepeat(), static_cast<quint16>(key->count())));
        return true;
    }

private:
    bool m_probing { false };

    // Asks the bus and then the registry for an answer, once a second at most, until both answer.
    void probe()
    {
        QDBusConnection bus = bridge_bus();
        if (m_probing || !bus.isConnected())
            return;
        m_probing = true;
        QDBusMessage ping = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
            QStringLiteral("/org/a11y/atspi/registry"), QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
        QDBusPendingCallWatcher* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ping, 1000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
            watcher->deleteLater();
            m_probing = false;
            if (!watcher->isError() || watcher->error().type() != QDBusError::NoReply) {
                stalled = false;
                qApp->removeEventFilter(this);
                return;
            }
            QTimer::singleShot(1000, this, [this] {
                if (stalled)
                    probe();
            });
        });
    }
};

KeysPastAStalledBus& keys_past_a_stalled_bus()
{
    static KeysPastAStalledBus* filter = new KeysPastAStalledBus; // lives until the process ends
    return *filter;
}

class LateBridge : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        // Qt tells its observers before the bridge has registered the application and learnt
        // what the screen reader listens to: the news goes out on the next turn of the loop.
        if (active) {
            QMetaObject::invokeMethod(qApp, tell_active_window, Qt::QueuedConnection);
            QMetaObject::invokeMethod(qApp, watch_the_registry, Qt::QueuedConnection);
        }
    }
};

} // namespace

namespace atspi {

void a_key_went_unanswered() { keys_past_a_stalled_bus().unanswered(); }

void tell_window_when_the_bridge_comes_up()
{
    static LateBridge late_bridge;
    if (!QAccessible::isActive())
        QAccessible::installActivationObserver(&late_bridge);
    else
        QMetaObject::invokeMethod(qApp, watch_the_registry, Qt::QueuedConnection);
}

} // namespace atspi
