#pragma once

// The design's colours, fonts and alignments in the page's terms: a system colour becomes the
// CSS system colour of the same job (which follows the browser's light or dark scheme), a fixed
// colour an rgb() value, a font a CSS font with Arial's metric twins behind it.

#include <string>

#include "present/look.h"
#include "runtime/control.h"

std::string css_colour(rt::Colour colour);
// The same for the back colour of the window's face and of what stands on it (labels, frames,
// options): the button face is the page's --face, which is the button face in a light scheme
// and the canvas in a dark one, where a browser's button face can be a mid grey on which the
// design's red seconds are not readable.
std::string css_face_colour(rt::Colour colour);
std::string css_font(const rt::Font& font);
// "left", "center" or "right"; "top", "center" or "bottom".
const char* css_align(present::HAlign align);
const char* css_align(present::VAlign align);
