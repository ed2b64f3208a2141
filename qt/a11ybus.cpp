#include "a11ybus.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QString>

#include <dbus/dbus.h>
#include <xcb/xcb.h>

namespace {

// How long the bus and its registry may take to answer, each; and how long the UI thread waits
// for the check once Qt has started (it runs while Qt starts, and is done by then on a bus that
// answers): a while for the address, longer once the bus itself is being asked, so that a bus
// that is merely slow on a busy machine is not taken for a stopped one.
constexpr int answer_ms = 400;
constexpr std::chrono::milliseconds wait_for_address { 150 };
constexpr std::chrono::milliseconds wait_for_the_bus { 450 };

enum class Verdict { Pending, Answers, Silent };

struct Check {
    std::mutex mutex;
    std::condition_variable done;
    Verdict verdict { Verdict::Pending };
    bool asking_the_bus { false }; // the address is known: the bus itself is being asked
    bool settled { false }; // the UI thread has stopped waiting: a late verdict comes to it queued
};

// The bridge takes the connection named "a11y" where one exists: this one, to an address where
// nobody listens, is closed from the start, so the bridge never waits on the bus.
void keep_the_bridge_off()
{
    QDBusConnection::connectToBus(QStringLiteral("unix:path=/"), QStringLiteral("a11y"));
}

std::shared_ptr<Check>& running()
{
    static std::shared_ptr<Check> check;
    return check;
}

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

// The address as the bus launcher gives it on the session bus; empty where it gives none in time,
// or where no launcher runs (it is not started for this: nor does Qt's bridge start it).
std::string address_from_launcher()
{
    if (const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS"); !session || !*session)
        return {}; // no session bus is started for this (libdbus would launch one)
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* session = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    std::string address;
    if (session) {
        dbus_connection_set_exit_on_disconnect(session, FALSE);
        dbus_error_free(&error);
        dbus_error_init(&error);
        if (!dbus_bus_name_has_owner(session, "org.a11y.Bus", &error)) {
            dbus_connection_close(session);
            dbus_connection_unref(session);
            dbus_error_free(&error);
            return address;
        }
        DBusMessage* call = dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
        DBusMessage* reply = call ? dbus_connection_send_with_reply_and_block(session, call, answer_ms, &error) : nullptr;
        const char* text = nullptr;
        if (reply && dbus_message_get_args(reply, &error, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) && text)
            address = text;
        if (reply)
            dbus_message_unref(reply);
        if (call)
            dbus_message_unref(call);
        dbus_connection_close(session);
        dbus_connection_unref(session);
    }
    dbus_error_free(&error);
    return address;
}

// Whether a call is answered in time (an error is an answer: a registry that cannot be started
// fails the bridge's calls at once, which costs nothing).
bool answered(DBusConnection* bus, const char* destination, const char* path, const char* interface, const char* member)
{
    DBusMessage* call = dbus_message_new_method_call(destination, path, interface, member);
    if (!call)
        return false;
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, answer_ms, &error);
    const bool in_time = reply || !dbus_error_has_name(&error, DBUS_ERROR_NO_REPLY);
    if (reply)
        dbus_message_unref(reply);
    dbus_message_unref(call);
    dbus_error_free(&error);
    return in_time;
}

Verdict judge(Check& check)
{
    std::string address;
    if (const char* given = std::getenv("AT_SPI_BUS_ADDRESS"); given && *given)
        address = given;
    if (address.empty())
        address = address_from_x();
    if (address.empty())
        address = address_from_launcher();
    if (address.empty())
        return Verdict::Answers; // no bus: nothing for the bridge to wait on
    {
        const std::lock_guard lock(check.mutex);
        check.asking_the_bus = true;
    }
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
    dbus_error_free(&error);
    if (!bus)
        return Verdict::Answers; // nobody listens there: the bridge's attempt fails at once too
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    const bool answers = answered(bus, DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello")
        && answered(bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/registry", DBUS_INTERFACE_PEER, "Ping");
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return answers ? Verdict::Answers : Verdict::Silent;
}

} // namespace

namespace a11ybus {

void start_check()
{
    // A session that has turned accessibility off for Qt needs no check.
    if (qEnvironmentVariable("QT_ACCESSIBILITY") == QLatin1String("0"))
        return;
    auto check = std::make_shared<Check>();
    try {
        std::thread([check] {
            const Verdict verdict = judge(*check);
            const std::lock_guard lock(check->mutex);
            check->verdict = verdict;
            check->done.notify_all();
            // The UI thread stopped waiting while the bus's address was still being sought (the
            // bridge seeks it the same way, and asks the bus later): a silent bus is kept from it
            // now, before the bridge gets that far if it can be.
            if (check->settled && verdict == Verdict::Silent && qApp)
                QMetaObject::invokeMethod(qApp, keep_the_bridge_off, Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error&) {
        return; // no thread to spare: the bridge joins as it would
    }
    running() = check;
}

void settle()
{
    const std::shared_ptr<Check> check = std::exchange(running(), nullptr);
    if (!check)
        return;
    std::unique_lock lock(check->mutex);
    const auto decided = [&] { return check->verdict != Verdict::Pending; };
    const auto began = std::chrono::steady_clock::now();
    check->done.wait_for(lock, wait_for_address, decided);
    if (!decided() && check->asking_the_bus)
        check->done.wait_until(lock, began + wait_for_the_bus, decided);
    check->settled = true;
    // A bus that has said nothing yet to a Hello is taken for a silent one.
    const bool silent = check->verdict == Verdict::Silent || (check->verdict == Verdict::Pending && check->asking_the_bus);
    lock.unlock();
    if (silent)
        keep_the_bridge_off();
}

} // namespace a11ybus
