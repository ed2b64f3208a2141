/*
 * Forwards each beep to the page's Module.numoraBeep, which must exist beforehand.
 */
#include "beep.h"

#include <emscripten/emscripten.h>

EM_JS(void, page_beep, (), { Module.numoraBeep(); });

void play_beep() { page_beep(); }
