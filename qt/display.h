#pragma once

#include <QString>

// Numora needs a graphical session. Where Qt can open no display, it writes several lines of
// its own about platform plugins and aborts; require_display() turns that into one line that
// says which display was tried, and exit status 1.
//
// Call it just before the application object is made. Until Qt has opened its display, its
// messages are held back; once it has, they are passed on in order and Qt's own message
// handling is back in place.
void require_display();

// Once the display is open, Qt's platform plugin ends the program when its connection breaks (the
// X server or the compositor died), after a line of its own. This turns Qt's message of that
// into Numora's one line, which names the display, or returns an empty string for any other
// message. The program then ends with status 1 and runs nothing more against the dead display.
QString display_lost(const QString& message);

// Qt could not start one of its threads (the one that reads the display's events, the one of its
// D-Bus connections), for want of memory or under the limit of threads, or have the memory for
// an image (the window's own): the window would never answer, or never paint. Prints one line
// that names what the thread was for and what ran out, and ends the program with status 1;
// returns for any other message.
void end_if_no_thread(const QString& message);

// Names what the thread that Qt is about to start is for, in the line of end_if_no_thread()
// ("to read the display's events"); nullptr once it has started.
void starting_thread(const char* purpose);
