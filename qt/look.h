#pragma once

// The design's colours and fonts, and the presentation layer's rectangles and alignments, as Qt
// takes them. A system colour is looked up in the application's palette each time it is asked
// for, so the window follows the desktop's colours; a fixed RGB value stays as the design gives
// it.

#include <QColor>
#include <QFont>
#include <QRect>

#include "present/geometry.h"
#include "present/look.h"
#include "runtime/control.h"

QColor to_qcolor(rt::Colour colour);

// The face at the exact point size and weight of the design (Arial resolves to Liberation Sans
// where Arial itself is not installed).
QFont to_qfont(const rt::Font& font);

QRect to_qrect(const present::Rect& rect);
Qt::Alignment to_qt(present::TextAlign align);
