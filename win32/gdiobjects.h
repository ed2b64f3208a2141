#pragma once

// The GDI objects behind the core's fonts and colours, for the DPI of one window: one font per
// face, size and weight, and one brush per colour. A system colour is the index into the
// desktop's colour table that GetSysColor takes, so the core's index is passed through as it
// is; its brush is the system's own and is never deleted. Fonts are made again when the DPI
// changes; brushes do not depend on it. Fonts are made in the ANSI character set and never
// italic, underlined or struck out, as the core describes them.

#include <windows.h>

#include <map>
#include <string>
#include <tuple>

#include "runtime/control.h"

class GdiObjects {
public:
    GdiObjects() = default;
    ~GdiObjects();
    GdiObjects(const GdiObjects&) = delete;
    GdiObjects& operator=(const GdiObjects&) = delete;

    static COLORREF colour(rt::Colour c);

    // The brush of a colour; owned by this cache or by the system.
    HBRUSH brush(rt::Colour c);
    // The font at the present DPI: its height is the point size scaled to pixels, negative so
    // that it is the character height rather than the cell height.
    HFONT font(const rt::Font& f);

    int dpi() const { return m_dpi; }
    // Makes fonts for a new DPI from now on. The controls must be given the new fonts; the old
    // ones are kept until the DPI changes again, so that no control is ever left holding a
    // deleted font in between.
    void set_dpi(int dpi);

private:
    using FontKey = std::tuple<std::string, int, bool>;
    using Fonts = std::map<FontKey, HFONT>;
    static void delete_fonts(Fonts& fonts);

    Fonts m_fonts;
    Fonts m_retired;
    std::map<COLORREF, HBRUSH> m_brushes;
    int m_dpi { USER_DEFAULT_SCREEN_DPI };
};
