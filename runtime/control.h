#pragma once

// The common ground of every control of a form: its kind, its name (and index within a control
// array), its design geometry in twips, its font and colours, and the two properties that every
// control has, `Visible` and `Enabled`. A control is data: it draws nothing itself, it notes
// each change in the form's record of the running event, and it raises its events
// synchronously through callback members that the window wires to its event procedures.

#include <cstdint>
#include <functional>
#include <string>

namespace rt {

class Form;

// One twip is 1/1440 inch; 15 twips make a pixel at 96 dots per inch.
using Twips = std::int32_t;

enum class Kind { CommandButton, OptionButton, Frame, Label, TextBox, PictureBox, Timer, Grid };

// A colour is an index into the desktop's table of system colours or a fixed RGB value.
struct Colour {
    enum class Source { System, Rgb };
    Source source { Source::System };
    std::uint8_t index { 0 }; // System: the system colour's index
    std::uint8_t r { 0 }, g { 0 }, b { 0 }; // Rgb

    friend bool operator==(const Colour&, const Colour&) = default;
};

constexpr Colour SysColour(std::uint8_t index) { return { Colour::Source::System, index }; }
constexpr Colour Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return { Colour::Source::Rgb, 0, r, g, b }; }

// The system colours that the window uses, by their index in the system's table.
namespace syscolour {
inline constexpr Colour MenuBackground = SysColour(4);
inline constexpr Colour WindowBackground = SysColour(5);
inline constexpr Colour WindowText = SysColour(8);
inline constexpr Colour Highlight = SysColour(13);
inline constexpr Colour HighlightText = SysColour(14);
inline constexpr Colour ButtonFace = SysColour(15);
inline constexpr Colour ButtonText = SysColour(18);
}

// A font face at a size exact to the tenth of a point (108 is 10.8 pt), in the ANSI character
// set, never italic, underlined or struck out.
struct Font {
    std::string face { "Arial" };
    int tenths { 108 };
    bool bold { false };

    double points() const { return tenths / 10.0; }
    int weight() const { return bold ? 700 : 400; }
    friend bool operator==(const Font&, const Font&) = default;
};

enum class Alignment { Left, Centre };

// A property of a control, as the record names it. A grid cell's text and alignment are not
// among them: changed cells are listed with their coordinates (Update::cells).
enum class Property : std::uint16_t {
    Caption = 1 << 0,
    Text = 1 << 1,
    Value = 1 << 2,
    Visible = 1 << 3,
    Enabled = 1 << 4,
    CurrentCell = 1 << 5, // the grid's Row or Col
    Shape = 1 << 6, // the grid's Rows, Cols, FixedCols, ColWidth or RowHeight
    Size = 1 << 7, // a control's Height
    Drawing = 1 << 8, // the grid's FocusRect or HighLight
};

// The geometry and look that a control takes from the design table.
struct Geometry {
    Twips left { 0 }, top { 0 }, width { 0 }, height { 0 };
};

class Control {
public:
    Control(Form& form, Kind kind, std::string name, int index = -1);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Kind kind() const { return m_kind; }
    const std::string& name() const { return m_name; }
    int index() const { return m_index; } // -1 outside a control array
    Form& form() const { return m_form; }

    // Design state: set while the form is created, read by the front-end.
    Geometry geometry {};
    int TabIndex { -1 }; // -1: the control takes no tab index (a timer)
    Font font {};
    Colour BackColor { syscolour::ButtonFace };
    Colour ForeColor { syscolour::ButtonText };
    Control* container { nullptr }; // nullptr: the form's client area

    bool Visible() const { return m_visible; }
    void set_Visible(bool visible);
    bool Enabled() const { return m_enabled; }
    void set_Enabled(bool enabled);

    // Whether the control shows, and whether it takes input, with the containers that it sits
    // in: a control inside a hidden or disabled frame is hidden or disabled with it.
    bool shown() const;
    bool usable() const;
    // Whether the control sits in `container`, directly or in a container inside it.
    bool inside(const Control& container) const;

    // Whether the control can hold the keyboard focus at all, and whether Tab stops on it now.
    virtual bool takes_focus() const { return false; }
    virtual bool is_tab_stop() const { return takes_focus(); }
    bool can_focus() const;

    // Gives the control the keyboard focus; when it did not have it, raises GotFocus before
    // returning.
    void SetFocus();
    bool has_focus() const;

    // Raised when the control receives the focus.
    std::function<void()> on_got_focus;

protected:
    // Notes in the running event's record that `what` changed.
    void changed(Property what) const;
    virtual void enabled_changed() { }
    void design_enabled(bool enabled) { m_enabled = enabled; }

private:
    Form& m_form;
    Kind m_kind;
    std::string m_name;
    int m_index;
    bool m_visible { true };
    bool m_enabled { true };
};

// A control with a caption that the player reads: a button, an option button, a frame, a label.
class CaptionedControl : public Control {
public:
    using Control::Control;

    const std::string& Caption() const { return m_caption; }
    void set_Caption(std::string caption);

private:
    std::string m_caption;
};

} // namespace rt
