#pragma once

// Events that Qt's AT-SPI bridge (Qt 6.4) drops, or sends with an object where the screen reader
// wants text, sent here on the bridge's own connection to the accessibility bus, so that they
// come from the same application as the rest of the tree; and the news of a window told again
// when the bridge joins the bus only after the window was shown.

#include <QString>
#include <QVariant>

class QAccessibleInterface;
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

// Once the bridge comes up, the active window's activation and its focus are told again.
void tell_window_when_the_bridge_comes_up();

// The bridge's hand-over of a key to the registry went unanswered: until the bus and the
// registry answer again, keys go to the window without waiting on them.
void a_key_went_unanswered();

} // namespace atspi
