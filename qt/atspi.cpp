#include "atspi.h"

#include <deque>
#include <memory>

#include <QAccessible>
#include <QApplication>
#include <QDBusArgument>
#include <QDateTime>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "a11ybus.h"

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
    if (!source || !bus.isConnected() || !a11ybus::may_send())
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

// The bridge joins the accessibility bus only once the bus has answered, which on a busy
// machine, or with a bus that was stopped, can be after the window was shown, activated and
// given its focus; a bus that did not answer for a while heard nothing meanwhile. Those events
// were never sent, so a screen reader that was already running knows of no window and says
// nothing until the player presses a key. When the bridge comes up with a window active, its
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
    // One watcher for each bridge's connection.
    static QPointer<QDBusServiceWatcher> watcher;
    static QString watched;
    QDBusConnection bus = bridge_bus();
    if (!bus.isConnected() || (watcher && watched == bus.baseService()))
        return;
    delete watcher;
    watched = bus.baseService();
    watcher = new QDBusServiceWatcher(QStringLiteral("org.a11y.atspi.Registry"), bus,
        QDBusServiceWatcher::WatchForRegistration, qApp);
    QObject::connect(watcher, &QDBusServiceWatcher::serviceRegistered, qApp, [] { embed_again(); });
}

// ---- The keys, handed to the screen reader first ----

// A screen reader listens for the keys the player types (to echo them, and to take its own
// commands), through the registry, and answers for each whether it took it. Qt's bridge hands
// them over and waits 100 ms for the answer, then gives the key to the window all the same. A
// busy machine's screen reader takes longer than that over a key: the window then moved the
// focus while the reader was still at the key, and a reader that had only the window as its
// focus (one just started) picks up the new focus silently, and never says it. So the program
// hands each key over itself, before Qt's bridge sees it, and waits for the answer as a
// listening player would (up to half a second); the keys reach the window in the order typed.
// A key left unanswered means a registry that does not answer: from then until it answers a
// Ping again, the keys pass it by and go to the window as they come, and the screen reader
// hears of them from the window's own events.

constexpr int key_patience_ms = 500;

// A key event as the registry's device event controller takes it.
struct KeyEvent {
    uint type { 0 }; // 0 pressed, 1 released
    int id { 0 }; // the keysym
    int hardware_code { 0 };
    int modifiers { 0 };
    int timestamp { 0 };
    QString text;
    bool is_text { false };
};

} // namespace

Q_DECLARE_METATYPE(KeyEvent)

namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const KeyEvent& key)
{
    argument.beginStructure();
    argument << key.type << key.id << key.hardware_code << key.modifiers << key.timestamp << key.text << key.is_text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, KeyEvent& key)
{
    argument.beginStructure();
    argument >> key.type >> key.id >> key.hardware_code >> key.modifiers >> key.timestamp >> key.text >> key.is_text;
    argument.endStructure();
    return argument;
}

// The key's name as screen readers know it (X keysym names), where its text is none or not it.
QString key_name(const QKeyEvent& key)
{
    const bool keypad = key.modifiers() & Qt::KeypadModifier;
    switch (key.key()) {
    case Qt::Key_Tab: return QStringLiteral("Tab");
    case Qt::Key_Backtab: return QStringLiteral("Backtab");
    case Qt::Key_Control: return QStringLiteral("Control_L");
    case Qt::Key_Left: return keypad ? QStringLiteral("KP_Left") : QStringLiteral("Left");
    case Qt::Key_Right: return keypad ? QStringLiteral("KP_Right") : QStringLiteral("Right");
    case Qt::Key_Up: return keypad ? QStringLiteral("KP_Up") : QStringLiteral("Up");
    case Qt::Key_Down: return keypad ? QStringLiteral("KP_Down") : QStringLiteral("Down");
    case Qt::Key_Enter:
    case Qt::Key_Return: return QStringLiteral("Return");
    case Qt::Key_Backspace: return QStringLiteral("BackSpace");
    case Qt::Key_Delete: return QStringLiteral("Delete");
    case Qt::Key_PageUp: return keypad ? QStringLiteral("KP_Page_Up") : QStringLiteral("Page_Up");
    case Qt::Key_PageDown: return keypad ? QStringLiteral("KP_Page_Down") : QStringLiteral("Page_Down");
    case Qt::Key_Home: return keypad ? QStringLiteral("KP_Home") : QStringLiteral("Home");
    case Qt::Key_End: return keypad ? QStringLiteral("KP_End") : QStringLiteral("End");
    case Qt::Key_Clear:
        if (keypad)
            return QStringLiteral("KP_Begin");
        break;
    case Qt::Key_Escape: return QStringLiteral("Escape");
    case Qt::Key_Space: return QStringLiteral("space");
    case Qt::Key_CapsLock: return QStringLiteral("Caps_Lock");
    case Qt::Key_NumLock: return QStringLiteral("Num_Lock");
    case Qt::Key_Insert: return QStringLiteral("Insert");
    default: break;
    }
    return key.text();
}

KeyEvent as_handed_over(const QKeyEvent& key)
{
    KeyEvent event;
    event.type = key.type() == QEvent::KeyPress ? 0 : 1;
    event.id = static_cast<int>(key.nativeVirtualKey());
    event.hardware_code = static_cast<int>(key.nativeScanCode());
    event.timestamp = static_cast<int>(QDateTime::currentMSecsSinceEpoch());
    event.text = key_name(key);
    event.is_text = !event.text.isEmpty();
    // The modifier bits of AT-SPI: shift 0, shift lock 1, control 2, alt 3, meta 4 (a modifier
    // key does not count itself).
    const Qt::KeyboardModifiers held = key.modifiers();
    if ((held & Qt::ShiftModifier) && key.key() != Qt::Key_Shift)
        event.modifiers |= 1 << 0;
    if (key.nativeModifiers() & 0x2) // the X lock mask
        event.modifiers |= 1 << 1;
    if ((held & Qt::ControlModifier) && key.key() != Qt::Key_Control)
        event.modifiers |= 1 << 2;
    if ((held & Qt::AltModifier) && key.key() != Qt::Key_Alt)
        event.modifiers |= 1 << 3;
    if ((held & Qt::MetaModifier) && key.key() != Qt::Key_Meta)
        event.modifiers |= 1 << 4;
    return event;
}

std::unique_ptr<QKeyEvent> copy_of(const QKeyEvent& key)
{
    return std::make_unique<QKeyEvent>(key.type(), key.key(), key.modifiers(), key.nativeScanCode(),
        key.nativeVirtualKey(), key.nativeModifiers(), key.text(), key.isAutoRepeat(), static_cast<quint16>(key.count()));
}

class KeyHandover : public QObject {
    Q_OBJECT
public:
    // Whether the key was taken here (handed over, or given to the window at once).
    bool take(QObject* receiver, QEvent* event)
    {
        if (!event->spontaneous() || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        QDBusConnection bus = bridge_bus();
        if (!m_listening || !bus.isConnected())
            return false; // nobody listens: Qt's bridge passes the key by as well
        const auto& key = *static_cast<QKeyEvent*>(event);
        // While the bus does not answer, nothing is handed to it, by Qt's bridge either.
        if ((m_stalled || !a11ybus::joined()) && m_held.empty()) {
            // The same key again, not from the window system: the bridge passes such keys on.
            const std::unique_ptr<QKeyEvent> again = copy_of(key);
            QCoreApplication::sendEvent(receiver, again.get());
            event->setAccepted(again->isAccepted());
            return true;
        }
        const quint64 number = ++m_typed;
        m_held.push_back({ number, QPointer<QObject>(receiver), copy_of(key), false, false });
        if (m_stalled || !a11ybus::joined())
            return true; // behind the keys still held, and given to the window with them
        static const QMetaType registered = qDBusRegisterMetaType<KeyEvent>();
        (void)registered;
        QDBusMessage notify = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
            QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller"),
            QStringLiteral("org.a11y.atspi.DeviceEventController"), QStringLiteral("NotifyListenersSync"));
        notify.setArguments({ QVariant::fromValue(as_handed_over(key)) });
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify, key_patience_ms), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, number] {
            watcher->deleteLater();
            const QDBusMessage reply = watcher->reply();
            const bool unanswered = watcher->isError() && watcher->error().type() == QDBusError::NoReply;
            for (Held& each : m_held)
                if (each.number == number) {
                    each.answered = true;
                    each.taken = !watcher->isError() && !reply.arguments().isEmpty() && reply.arguments().first().toBool();
                }
            if (unanswered)
                stall();
            deliver();
        });
        return true;
    }

    // Whether a screen reader listens to anything: keys are handed over only then, as Qt's
    // bridge does. Asked whenever a bridge joins and whenever a listener comes or goes.
    void ask_who_listens()
    {
        QDBusConnection bus = bridge_bus();
        if (!bus.isConnected())
            return;
        if (m_watched != bus.baseService()) {
            m_watched = bus.baseService();
            for (const char* signal : { "EventListenerRegistered", "EventListenerDeregistered" })
                bus.connect(QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
                    QStringLiteral("org.a11y.atspi.Registry"), QLatin1String(signal), this, SLOT(listenersChanged()));
        }
        QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
            QStringLiteral("/org/a11y/atspi/registry"), QStringLiteral("org.a11y.atspi.Registry"),
            QStringLiteral("GetRegisteredEvents"));
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
            watcher->deleteLater();
            const QDBusMessage reply = watcher->reply();
            if (watcher->isError() || reply.arguments().isEmpty())
                return;
            const auto listeners = reply.arguments().first().value<QDBusArgument>();
            listeners.beginArray();
            m_listening = !listeners.atEnd();
            listeners.endArray(); // the array's reader holds the reply until it is closed
        });
    }

    void unanswered() { stall(); }

private:
    struct Held {
        quint64 number; // in the order typed
        QPointer<QObject> receiver;
        std::unique_ptr<QKeyEvent> key;
        bool answered;
        bool taken; // by the screen reader, as its own command: the window never gets it
    };
    std::deque<Held> m_held;
    quint64 m_typed { 0 };
    bool m_listening { false };
    bool m_stalled { false };
    bool m_probing { false };
    QString m_watched;

private Q_SLOTS:
    void listenersChanged() { ask_who_listens(); }

private:
    // The keys whose answers came, and every key behind a registry that does not answer, go to
    // the window in the order typed.
    void deliver()
    {
        while (!m_held.empty() && (m_held.front().answered || m_stalled || !a11ybus::joined())) {
            Held next = std::move(m_held.front());
            m_held.pop_front();
            if (next.receiver && !next.taken)
                QCoreApplication::sendEvent(next.receiver.data(), next.key.get());
        }
    }

    void stall()
    {
        if (!m_stalled) {
            m_stalled = true;
            deliver();
        }
        probe();
    }

    // Asks the registry for an answer, once a second at most, until it answers.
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
                m_stalled = false;
                return;
            }
            QTimer::singleShot(1000, this, [this] {
                if (m_stalled)
                    probe();
            });
        });
    }
};

KeyHandover& key_handover()
{
    static KeyHandover* handover = new KeyHandover; // lives until the process ends
    return *handover;
}

} // namespace

namespace atspi {

void a_key_went_unanswered() { key_handover().unanswered(); }

bool hand_over_key(QObject* receiver, QEvent* event) { return key_handover().take(receiver, event); }

void after_the_bridge(QAccessibleEvent* event)
{
    // Qt's bridge tells a widget shown or hidden as a change of "showing" alone. A screen reader
    // that learnt the widget while it was hidden (from the application's cache, when the bridge
    // joined after the window was shown, or the reader started later) keeps it invisible, and
    // Orca then finds no status bar: "visible" changes with it.
    const QAccessible::Event type = event->type();
    if (type != QAccessible::ObjectShow && type != QAccessible::ObjectHide)
        return;
    QAccessibleInterface* iface = event->accessibleInterface();
    if (iface && iface->isValid())
        send_event(iface, QStringLiteral("StateChanged"), QStringLiteral("visible"), type == QAccessible::ObjectShow ? 1 : 0,
            0, object_data(iface));
}

void bridge_joined()
{
    QMetaObject::invokeMethod(qApp, tell_active_window, Qt::QueuedConnection);
    QMetaObject::invokeMethod(qApp, watch_the_registry, Qt::QueuedConnection);
    QMetaObject::invokeMethod(qApp, [] { key_handover().ask_who_listens(); }, Qt::QueuedConnection);
}

} // namespace atspi

#include "atspi.moc"
