#include "a11ybus.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QPointer>
#include <QString>

// Qt's bridge class and the platform's accessibility, for a bridge of the program's own: Qt 6.4
// offers no other way to join a bus that answers only later, or again.
#include <QtGui/private/qspiaccessiblebridge_p.h>

#include <dbus/dbus.h>
#include <xcb/xcb.h>

#include "atspi.h"

namespace {

// Qt's own bridge takes its bus from this variable where it is set, and then asks nothing of the
// session bus nor of the bus launcher. Set to an address where nobody listens, it keeps that
// bridge off the bus from the start; the program's bridges are each made with the address of a
// bus that answered. (The program starts no other process that would inherit it.)
constexpr const char* address_variable = "AT_SPI_BUS_ADDRESS";
constexpr const char* nowhere = "unix:path=/";

// What the user's environment gave, before the program set the variable.
std::string& given_address()
{
    static std::string address;
    return address;
}

// ---- Looking for the bus, on a thread of its own ----

// The bus's address as the bus launcher publishes it on the X display's root window; empty
// where there is none (no X display, or no launcher that wrote it).
std::string address_from_x()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    std::string address;
    if (!xcb_connection_has_error(connection)) {
        const char name[] = "AT_SPI_BUS";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
        if (atom && atom->atom != XCB_NONE) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
            xcb_get_property_reply_t* property = xcb_get_property_reply(connection,
                xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_STRING, 0, 1024), nullptr);
            if (property && property->type == XCB_ATOM_STRING)
                address.assign(static_cast<const char*>(xcb_get_property_value(property)),
                    static_cast<std::size_t>(xcb_get_property_value_length(property)));
            std::free(property);
        }
        std::free(atom);
    }
    xcb_disconnect(connection);
    return address;
}

// The session bus answered a Hello; the launcher's address, where a launcher runs (it is not
// started for this: a screen reader starts it).
struct FromSession {
    bool session_answers { false };
    std::string address;
};

FromSession address_from_launcher()
{
    FromSession found;
    if (const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS"); !session || !*session)
        return found; // no session bus is started for this (libdbus would launch one)
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* session = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    dbus_error_free(&error);
    if (!session)
        return found;
    found.session_answers = true;
    dbus_connection_set_exit_on_disconnect(session, FALSE);
    dbus_error_init(&error);
    if (dbus_bus_name_has_owner(session, "org.a11y.Bus", &error)) {
        DBusMessage* call = dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
        DBusMessage* reply = call ? dbus_connection_send_with_reply_and_block(session, call, DBUS_TIMEOUT_USE_DEFAULT, &error) : nullptr;
        const char* text = nullptr;
        if (reply && dbus_message_get_args(reply, &error, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) && text)
            found.address = text;
        if (reply)
            dbus_message_unref(reply);
        if (call)
            dbus_message_unref(call);
    }
    dbus_error_free(&error);
    dbus_connection_close(session);
    dbus_connection_unref(session);
    return found;
}

enum class Answer { Given, Gone };

// Waits for the answer to a call, as long as it takes: a bus that is stopped answers when it
// goes on. An error is an answer too (a registry that cannot be started fails the bridge's calls
// at once, which costs nothing), but for a bus that went away meanwhile.
Answer ask(DBusConnection* bus, const char* destination, const char* path, const char* interface, const char* member)
{
    DBusMessage* call = dbus_message_new_method_call(destination, path, interface, member);
    if (!call)
        return Answer::Gone;
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, DBUS_TIMEOUT_INFINITE, &error);
    const bool gone = !reply && (!dbus_connection_get_is_connected(bus) || dbus_error_has_name(&error, DBUS_ERROR_DISCONNECTED));
    if (reply)
        dbus_message_unref(reply);
    dbus_message_unref(call);
    dbus_error_free(&error);
    return gone ? Answer::Gone : Answer::Given;
}

struct Found {
    std::string address; // empty: no bus that answers
    bool session_answers { false };
};

// One look for the bus: where it is, and whether it and its registry answer.
Found look_for_the_bus()
{
    Found found;
    for (int round = 0; round < 20; ++round) {
        std::string candidates[3];
        candidates[0] = given_address();
        if (candidates[0].empty()) {
            candidates[1] = address_from_x();
            const FromSession session = address_from_launcher();
            found.session_answers = session.session_answers;
            candidates[2] = session.address;
        }
        bool went_away = false;
        for (const std::string& address : candidates) {
            if (address.empty())
                continue;
            DBusError error;
            dbus_error_init(&error);
            DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
            dbus_error_free(&error);
            if (!bus)
                continue; // nobody listens there (an address left by a launcher that ended)
            dbus_connection_set_exit_on_disconnect(bus, FALSE);
            Answer answer = ask(bus, DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello");
            if (answer == Answer::Given)
                answer = ask(bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/registry", DBUS_INTERFACE_PEER, "Ping");
            dbus_connection_close(bus);
            dbus_connection_unref(bus);
            if (answer == Answer::Given) {
                found.address = address;
                return found;
            }
            went_away = true;
        }
        if (!went_away)
            return found; // no bus at all: a launcher that starts later is watched for
        // The bus ended while it was asked (it is being started again): a moment for its
        // launcher to publish the new one.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return found;
}

// ---- The program's bridge, on the UI thread ----

void join(const Found& found);

struct Search {
    std::mutex mutex;
    bool running { false };
    bool again { false }; // asked for once more while it ran
    std::optional<Found> found_early; // found before the application object existed
    bool settled { false };
};

Search& search()
{
    static Search* state = new Search; // outlives the threads, which may end after main()
    return *state;
}

void look()
{
    Search& state = search();
    {
        const std::lock_guard lock(state.mutex);
        if (state.running) {
            state.again = true;
            return;
        }
        state.running = true;
    }
    try {
        std::thread([&state] {
            for (;;) {
                const Found found = look_for_the_bus();
                const std::lock_guard lock(state.mutex);
                if (state.settled) {
                    if (QCoreApplication* app = QCoreApplication::instance())
                        QMetaObject::invokeMethod(app, [found] { join(found); }, Qt::QueuedConnection);
                } else {
                    state.found_early = found;
                }
                if (!std::exchange(state.again, false)) {
                    state.running = false;
                    return;
                }
            }
        }).detach();
    } catch (const std::system_error&) {
        const std::lock_guard lock(state.mutex);
        state.running = false; // no thread to spare: the program runs without a screen reader
    }
}

struct Bridge {
    QPointer<QSpiAccessibleBridge> live; // the program's bridge, on the bus
    bool answering { false }; // the bus answers it: events go out
    bool qt_bridge_started { false };
    bool pinging { false };
    std::chrono::steady_clock::time_point last_answer {};
    std::chrono::steady_clock::time_point asked {};
    unsigned round { 0 };
    long unread_at_resume { 0 }; // what a bus that answers again still has to read
    int failed_joins { 0 };
    QDBusServiceWatcher* launcher_watcher { nullptr };
};

Bridge& bridge()
{
    static Bridge state;
    return state;
}

// Qt's own bridge, never on the bus: QAccessible::isActive() reads its state, so it is made
// active while the program's bridge is, and inactive while the bus does not answer, so that the
// widgets make no events then; its table of role names serves every bridge.
QSpiAccessibleBridge* qt_bridge() { return QSpiAccessibleBridge::instance(); }

void set_active(bool active)
{
    QSpiAccessibleBridge* qt = qt_bridge();
    if (!qt)
        return;
    Bridge& state = bridge();
    if (!state.qt_bridge_started) {
        if (!active)
            return;
        state.qt_bridge_started = true;
        qt->enabledChanged(true); // builds its tables (on a connection that goes nowhere)
        return;
    }
    if (qt->isActive() != active)
        qt->setActive(active);
}

// A bridge whose bus ended: its objects are taken off its connection, and it goes.
void drop(QSpiAccessibleBridge* old)
{
    if (!old)
        return;
    QDBusConnection bus = old->dBusConnection();
    for (const char* path : { "/org/a11y/atspi/accessible", "/org/a11y/atspi/registry/deviceeventcontroller", "/org/a11y/atspi/cache" })
        bus.unregisterObject(QString::fromLatin1(path), QDBusConnection::UnregisterTree);
    old->setActive(false);
    old->deleteLater();
}

// A launcher that starts (again) publishes a bus that may answer: it is looked for. Watched on
// the session bus once that has answered the thread, so that a silent one holds nothing up.
void watch_the_launcher()
{
    Bridge& state = bridge();
    if (state.launcher_watcher)
        return;
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected())
        return;
    state.launcher_watcher = new QDBusServiceWatcher(QStringLiteral("org.a11y.Bus"), session,
        QDBusServiceWatcher::WatchForRegistration, qApp);
    QObject::connect(state.launcher_watcher, &QDBusServiceWatcher::serviceRegistered, qApp, [] {
        Bridge& now = bridge();
        if (!now.live || !now.answering || !now.live->dBusConnection().isConnected()) {
            now.failed_joins = 0;
            look();
        }
    });
}

// The bytes sent to the bus that it has not read yet, beyond what the socket holds.
long unread(const QDBusConnection& bus)
{
    auto* raw = static_cast<DBusConnection*>(bus.internalPointer());
    return raw ? dbus_connection_get_outgoing_size(raw) : 0;
}

void resume()
{
    Bridge& state = bridge();
    if (state.live)
        state.unread_at_resume = unread(state.live->dBusConnection());
    state.answering = true;
    state.last_answer = std::chrono::steady_clock::now();
    state.pinging = false;
    ++state.round; // an answer still to come from before counts for nothing
    set_active(true);
    atspi::bridge_joined();
}

// The bus did not answer the bridge in time, or went away: nothing more goes out to it, and the
// widgets make no events for it, until it (or a bus that started again) answers.
void stall()
{
    Bridge& state = bridge();
    if (!state.answering)
        return;
    state.answering = false;
    set_active(false);
    look();
}

void join(const Found& found)
{
    Bridge& state = bridge();
    if (found.session_answers)
        watch_the_launcher();
    if (found.address.empty())
        return;
    if (state.live && state.live->dBusConnection().isConnected()) {
        if (!state.answering)
            resume(); // the same bus, answering again
        return;
    }
    QSpiAccessibleBridge* old = state.live;
    state.live = nullptr;
    state.answering = false;
    drop(old);
    // The bridge connects under the name "a11y", which the last one (or Qt's, going nowhere) holds.
    QDBusConnection::disconnectFromBus(QStringLiteral("a11y"));
    qputenv(address_variable, QByteArray::fromStdString(found.address));
    auto* fresh = new QSpiAccessibleBridge;
    qputenv(address_variable, nowhere);
    if (!fresh->dBusConnection().isConnected()) {
        // It ended between the answer and the connection: looked for again, a few times (a bus
        // that answers the thread but never takes the bridge waits for a launcher that starts).
        delete fresh;
        if (++state.failed_joins < 3)
            look();
        return;
    }
    state.failed_joins = 0;
    set_active(true);
    fresh->enabledChanged(true); // registers the application with the registry
    state.live = fresh;
    resume();
}

// Every accessibility event of the window goes to the program's bridge while the bus answers it,
// and nowhere while it does not; the bus is asked now and then, as the events go, whether it
// still answers.
void keep_watch()
{
    Bridge& state = bridge();
    const auto now = std::chrono::steady_clock::now();
    // Once in five seconds at most, while events go: a bus that reads slowly, whose unread bytes
    // stay under the bound, is found out this way; it costs nothing while the window is idle.
    if (state.pinging && now - state.asked > std::chrono::seconds(1)) {
        stall(); // the question is still unanswered
        return;
    }
    if (state.pinging || now - state.last_answer < std::chrono::seconds(5))
        return;
    state.asked = now;
    QDBusConnection bus = state.live->dBusConnection();
    state.pinging = true;
    QDBusMessage ping = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ping, 1000), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, qApp, [watcher, round = state.round] {
        watcher->deleteLater();
        Bridge& watched = bridge();
        if (round != watched.round)
            return;
        watched.pinging = false;
        if (!watcher->isError())
            watched.last_answer = std::chrono::steady_clock::now();
        else
            stall();
    });
}

void forward(QAccessibleEvent* event)
{
    if (!a11ybus::may_send())
        return;
    bridge().live->notifyAccessibilityUpdate(event);
    atspi::after_the_bridge(event);
}

} // namespace

namespace a11ybus {

void start_check()
{
    // A session that has turned accessibility off for Qt needs no bus.
    if (qEnvironmentVariable("QT_ACCESSIBILITY") == QLatin1String("0"))
        return;
    if (const char* given = std::getenv(address_variable); given && *given)
        given_address() = given;
    // Set while no other thread runs: later changes replace its value in place, which a thread
    // reading the environment meanwhile survives.
    qputenv(address_variable, nowhere);
    look();
}

void settle()
{
    Search& state = search();
    std::optional<Found> early;
    {
        const std::lock_guard lock(state.mutex);
        if (state.settled)
            return;
        state.settled = true;
        early = std::exchange(state.found_early, std::nullopt);
    }
    if (qgetenv(address_variable) != nowhere)
        return; // the check did not run: Qt's bridge does as it always does
    QAccessible::installUpdateHandler(forward);
    qt_bridge(); // made now, with the address that goes nowhere
    if (early)
        join(*early);
}

bool joined()
{
    const Bridge& state = bridge();
    return state.live && state.answering;
}

bool may_send()
{
    if (!joined())
        return false;
    // What the bus has not read yet waits in the connection, once the socket's own buffer is
    // full: a bus that reads nothing for a while holds no more than this of the program's memory.
    constexpr long most_unread = 8 * 1024;
    Bridge& state = bridge();
    if (unread(state.live->dBusConnection()) > state.unread_at_resume + most_unread) {
        stall();
        return false;
    }
    keep_watch();
    return state.answering;
}

} // namespace a11ybus
