#pragma once

// The accessibility bus, joined when it answers, and never waited on by the window.
//
// Qt's AT-SPI bridge connects to the bus and registers with its registry on the UI thread,
// waiting for each answer (libdbus waits 25 s a call): a bus or registry that is stopped or hung
// at launch would keep the window black and deaf for minutes. It connects once: a bus that was
// stopped at launch and answers later, or one that started again, never hears of the program.
// So Qt's own bridge is kept off the bus for good, and the program runs bridges of its own:
// a thread asks the bus for a Hello and the registry for a Ping, as long as they take, while the
// window runs; once both answer, a fresh bridge joins the bus on the UI thread, and every
// accessibility event of the window goes to it. While the bus stops reading, nothing more is
// sent or queued for it (and while its registry does not answer, the keys pass it by); once it
// answers again the bridge goes on (or a new one joins a bus that started again), and the
// screen reader is told the active window and its focus.

namespace a11ybus {

// Keeps Qt's own bridge off the bus and starts looking for the bus; call first thing, before
// the application object is made, once the environment is otherwise set.
void start_check();

// Routes the window's accessibility events to the program's bridge; call once the application
// object exists, before the first widget is made. It does not wait for the bus.
void settle();

// Whether a bridge is on the bus and the bus answers it: events for the screen reader go out.
bool joined();

// The same, for an event about to be sent: what the bus has not read yet stays under a few KiB,
// and the bus is asked now and then, as events go, whether it still answers (a question
// unanswered for a second stops them all until it answers).
bool may_send();

} // namespace a11ybus
