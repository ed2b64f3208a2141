#include "look.h"

#include <charconv> // std::to_chars

namespace {

std::string decimal(int value)
{
    char buffer[12];
    return { buffer, std::to_chars(std::begin(buffer), std::end(buffer), value).ptr };
}

} // namespace

std::string css_colour(rt::Colour colour)
{
    if (colour.source == rt::Colour::Source::Rgb) {
        return "rgb(" + decimal(colour.r) + "," + decimal(colour.g) + "," + decimal(colour.b) + ")";
    }
    namespace sys = rt::syscolour;
    switch (colour.index) {
    case sys::MenuBackground.index: // CSS keeps Menu only as a synonym of Canvas
    case sys::WindowBackground.index:
        return "Canvas";
    case sys::WindowText.index:
        return "CanvasText";
    case sys::Highlight.index:
        return "Highlight";
    case sys::HighlightText.index:
        return "HighlightText";
    case sys::ButtonFace.index:
        return "ButtonFace";
    case sys::ButtonText.index:
        return "ButtonText";
    default:
        // No control of the design uses another system colour; the face of the window is the
        // least surprising stand-in.
        return "ButtonFace";
    }
}

std::string css_face_colour(rt::Colour colour)
{
    if (colour.source != rt::Colour::Source::Rgb && colour.index == rt::syscolour::ButtonFace.index)
        return "var(--face)";
    return css_colour(colour);
}

std::string css_font(const rt::Font& font)
{
    // Tenths of a point exactly: CSS points are 1/72 inch, as the design's are.
    std::string css = decimal(font.weight()) + " " + decimal(font.tenths / 10) + "." + decimal(font.tenths % 10) + "pt ";
    css += font.face == "Arial" ? "Arial, \"Liberation Sans\", sans-serif" : "\"" + font.face + "\", sans-serif";
    return css;
}

const char* css_align(present::HAlign align)
{
    switch (align) {
    case present::HAlign::Left:
        return "left";
    case present::HAlign::Centre:
        return "center";
    case present::HAlign::Right:
        return "right";
    }
    return "left";
}

const char* css_align(present::VAlign align)
{
    switch (align) {
    case present::VAlign::Top:
        return "top";
    case present::VAlign::Centre:
        return "center";
    case present::VAlign::Bottom:
        return "bottom";
    }
    return "center";
}
