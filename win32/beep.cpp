/*
 * Plays the default beep without making the caller wait for it.
 */
#include "beep.h"

#include <windows.h>

void system_beep() { MessageBeep(MB_OK); }
