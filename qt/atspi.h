#pragma once

// Events that Qt's AT-SPI bridge (Qt 6.4) drops, or sends with an object where the screen reader
// wants text, sent here on the bridge's own connection to the accessibility bus, so that they
// come from the same application as the rest of the tree; and the news of the active window and
// its focus told again whenever a bridge joins the bus (a11ybus.h), or the bus answers again.

#include <QString>
#include <QVariant>

class QAccessibleEvent;
class QAccessibleInterface;
class QEvent;
class QObject;
class QWidget;

namespace atspi {

// Sends one AT-SPI event of a class ("Object", "Window") from `source`: its kind, detail, two
// numbers and its data. Nothing goes out while the bridge is not on the bus.
void send_event_of(const QString& event_class, QAccessibleInterface* source, const QString& kind,
    const QString& detail, int detail1, int detail2, const QVariant& data);
// An "Object" event.
void send_event(QAccessibleInterface* source, const QString& kind, const QString& detail, int detail1,
    int detail2, const QVariant& data);

// The event data that names an accessible object, and the one that names none.
QVariant object_data(QAccessibleInterface* object);
QVariant null_object();

// What Qt's bridge leaves out of an event it has just sent, sent after it.
void after_the_bridge(QAccessibleEvent* event);

// A bridge joined the bus, or its bus answers again: the active window's activation and its
// focus are told on the next turn of the event loop, and its registry is watched.
void bridge_joined();

// A key event on its way to `receiver`: a key the player typed, while a screen reader listens,
// is handed to it first and reaches the window once it answered (true: taken here). Called
// before any event filter sees the event, so before Qt's bridge does.
bool hand_over_key(QObject* receiver, QEvent* event);

// The bridge's hand-over of a key to the registry went unanswered: until the bus and the
// registry answer again, keys go to the window without waiting on them.
void a_key_went_unanswered();

} // namespace atspi
