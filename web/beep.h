#pragma once

// The beep that the form asks for: a short tone of the page's Web Audio (beep.js), started at
// once from inside the player's key or click, which is the user gesture that lets a page play
// sound; the call returns at once, as the core requires.

void play_beep();
