// Elapsed time, Stop and Exit: while the timer runs, each tick counts one second and shows the
// count; "Stop" halts the clock and "Exit" ends the program at once.

#include "app/form1.h"

void Form1::Timer_Timer()
{
    // A clock that has run for 32767 seconds cannot count another in 16 bits: it stays at its
    // last count and stops, as if "Stop" had been clicked.
    if (secCount == rt::Integer::max()) {
        Timer.set_Enabled(false);
        return;
    }
    secCount += 1;
    Label3.set_Caption(Str(secCount));
    state({ .kind = rt::FactKind::Counted, .seconds = secCount.value() });
}

void Form1::cmdStop_Click()
{
    Timer.set_Enabled(false);
    state({ .kind = rt::FactKind::Stopped, .seconds = secCount.value() });
}

void Form1::cmdEnd_Click() { End(); }
