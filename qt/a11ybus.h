#pragma once

// The accessibility bus, judged before Qt's bridge joins it. The bridge connects to the bus
// and registers with its registry on the UI thread, waiting for each answer (libdbus waits 25 s
// a call): a bus or registry that is stopped or hung at launch would keep the window black and
// deaf for minutes. So the program asks the bus itself first, on a thread of its own, while Qt
// starts: the bus must answer a Hello and the registry a Ping within a moment. Where they do,
// the bridge joins as it always does; where they do not, it is given a connection that is
// already closed, and the program runs without a screen reader rather than not at all. A bus
// that is missing altogether needs nothing: the bridge's own attempt fails at once.

namespace a11ybus {

// Starts the check; call first thing, before the application object is made.
void start_check();

// Waits for the check, a moment at most, and keeps the bridge off a bus that did not answer.
// Call once the application object exists, before the first widget is made.
void settle();

} // namespace a11ybus
