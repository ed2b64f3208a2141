#pragma once

// The system beep that the form asks for: MessageBeep plays the player's "default beep" sound
// asynchronously, so the call returns at once, as the core requires.

void system_beep();
