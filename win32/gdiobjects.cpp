/*
 * Makes fonts and brushes on first use and keeps them in maps, so that repeated requests give the
 * same handle. The destructor deletes them all, so no control may use one after that.
 */
#include "gdiobjects.h"

#include "text.h"

GdiObjects::~GdiObjects()
{
    delete_fonts(m_fonts);
    delete_fonts(m_retired);
    for (auto& [colour, brush] : m_brushes)
        DeleteObject(brush);
}

COLORREF GdiObjects::colour(rt::Colour c)
{
    if (c.source == rt::Colour::Source::System)
        return GetSysColor(c.index);
    return RGB(c.r, c.g, c.b);
}

HBRUSH GdiObjects::brush(rt::Colour c)
{
    if (c.source == rt::Colour::Source::System)
        if (HBRUSH system = GetSysColorBrush(c.index))
            return system;
    const COLORREF rgb = colour(c);
    auto [it, inserted] = m_brushes.try_emplace(rgb, nullptr);
    if (inserted)
        it->second = CreateSolidBrush(rgb);
    return it->second;
}

HFONT GdiObjects::font(const rt::Font& f)
{
    auto [it, inserted] = m_fonts.try_emplace(FontKey { f.face, f.tenths, f.bold }, nullptr);
    if (inserted) {
        const std::wstring face = text::widen(f.face);
        // 720 is 72 points to the inch times ten, as the size is in tenths: 90 tenths give 12
        // pixels at 96 DPI and 18 at 144.
        it->second = CreateFontW(-MulDiv(f.tenths, m_dpi, 720), 0, 0, 0, f.weight(), FALSE, FALSE, FALSE,
            ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
            face.c_str());
    }
    return it->second;
}

void GdiObjects::set_dpi(int dpi)
{
    if (dpi == m_dpi)
        return;
    // Going from 96 to 144 to 192 DPI, the second change deletes the fonts for 96 and retires
    // those for 144.
    delete_fonts(m_retired);
    m_retired = std::move(m_fonts);
    m_fonts.clear();
    m_dpi = dpi;
}

void GdiObjects::delete_fonts(Fonts& fonts)
{
    for (auto& [key, font] : fonts)
        DeleteObject(font);
    fonts.clear();
}
