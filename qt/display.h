#pragma once

// Numora needs a graphical session. Where Qt can open no display, it writes several lines of
// its own about platform plugins and aborts; require_display() turns that into one line that
// says which display was tried, and exit status 1.
//
// Call it just before the application object is made. Until Qt has opened its display, its
// messages are held back; once it has, they are passed on in order and Qt's own message
// handling is back in place.
void require_display();
