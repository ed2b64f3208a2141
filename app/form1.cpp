#include "form1.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

using rt::Alignment;
using rt::Colour;
using rt::Font;
using rt::Kind;
using rt::Rgb;
using rt::Twips;
namespace sys = rt::syscolour;

// Settings that only some kinds of control take.
struct Extras {
    bool visible { true };
    bool value { false }; // option buttons: selected
    std::string_view picture {};
    std::optional<Colour> back {};
    std::optional<Colour> fore {};
    Alignment align { Alignment::Left };
    std::int32_t interval { 0 }; // timers
    bool enabled { true };
};

struct ControlDesign {
    Kind kind;
    std::string_view name;
    int index; // within a control array, else -1
    std::string_view container; // empty: the window
    Twips left, top, width, height;
    int tab_index; // -1: none
    std::string_view caption;
    Font font;
    Extras extras {};
};

const Font window_font { "Arial", 108, false };

// The window's controls as designed, in the order of creation. Positions are in twips from the
// top left corner of the container.
const std::array<ControlDesign, 16> design {{
    // kind                name           idx  in        left  top   width height tab caption   font
    { Kind::PictureBox,    "pic1",        -1, "",       6120, 4920, 492,  432,  13, "",       window_font,
        { .visible = false, .picture = "warning", .back = sys::MenuBackground, .fore = sys::WindowText } },
    { Kind::TextBox,       "Text1",       -1, "",       5400, 4920, 492,  372,   7, "",       window_font },
    { Kind::Grid,          "MSFlexGrid1", -1, "",       1560,  360, 5604, 4404,  6, "",       window_font },
    { Kind::CommandButton, "cmdStop",     -1, "",        240, 2880, 1092, 372,   5, "Stop",   window_font },
    { Kind::Timer,         "Timer",       -1, "",        120, 5880, 0,    0,    -1, "",       window_font,
        { .interval = 1000, .enabled = false } },
    { Kind::Frame,         "Frame1",      -1, "",        120,  240, 1212, 1452,  2, "Option", window_font },
    { Kind::OptionButton,  "Option1",      2, "Frame1",  120, 1080, 972,  252,  12, "Long",   window_font },
    { Kind::OptionButton,  "Option1",      1, "Frame1",  120,  720, 972,  252,  11, "Middle", window_font },
    { Kind::OptionButton,  "Option1",      0, "Frame1",  120,  360, 972,  252,  10, "Short",  window_font,
        { .value = true } },
    { Kind::CommandButton, "cmdEnd",      -1, "",        240, 3600, 1092, 372,   1, "Exit",   window_font },
    { Kind::CommandButton, "cmdStart",    -1, "",        240, 2160, 1092, 372,   0, "Start",  window_font },
    { Kind::Label,         "Label5",      -1, "",       6960,    0, 612,  252,  14, "Ver1.0", { "Arial", 90, false } },
    { Kind::Label,         "Label2",      -1, "",       4560, 4920, 612,  372,   9, "Ans.",   { "Arial", 138, true } },
    { Kind::Label,         "Label1",      -1, "",       1560, 4920, 852,  372,   8, "Pass",   { "Arial", 180, true } },
    { Kind::Label,         "Label4",      -1, "",       3480, 5040, 612,  252,   4, "sec",    { "Arial", 138, false } },
    { Kind::Label,         "Label3",      -1, "",       2760, 4920, 732,  492,   3, "100",    { "Arial", 198, true },
        { .visible = false, .fore = Rgb(255, 0, 0), .align = Alignment::Centre } },
}};

} // namespace

Form1::Form1(rt::Host& host)
    : rt::Form(host)
    , pic1(create<rt::PictureBox>("pic1"))
    , Text1(create<rt::TextBox>("Text1"))
    , MSFlexGrid1(create<rt::FlexGrid>("MSFlexGrid1"))
    , cmdStop(create<rt::CommandButton>("cmdStop"))
    , Timer(create<rt::Timer>("Timer"))
    , Frame1(create<rt::Frame>("Frame1"))
    , Option1(create_options())
    , cmdEnd(create<rt::CommandButton>("cmdEnd"))
    , cmdStart(create<rt::CommandButton>("cmdStart"))
    , Label5(create<rt::Label>("Label5"))
    , Label2(create<rt::Label>("Label2"))
    , Label1(create<rt::Label>("Label1"))
    , Label4(create<rt::Label>("Label4"))
    , Label3(create<rt::Label>("Label3"))
{
    set_Caption("Numora");
    client_width = 7656;
    client_height = 5592;
    font = window_font;
    BackColor = sys::ButtonFace;
    ForeColor = sys::ButtonText;
    icon = "flower";
    status_display = &Label3;
    apply_design();
    wire_events();
}

rt::ControlArray<rt::OptionButton> Form1::create_options()
{
    rt::ControlArray<rt::OptionButton> options;
    for (int index : { 2, 1, 0 })
        options.add(create<rt::OptionButton>("Option1", index));
    return options;
}

void Form1::apply_design()
{
    for (const ControlDesign& d : design) {
        rt::Control* c = find(d.name, d.index);
        // An assertion, in every build: the design table and the controls that the constructor
        // creates are one list written twice, and a slip in either is a fault of the program.
        if (!c || c->kind() != d.kind) {
            std::fprintf(stderr, "Form1: the design names %.*s(%d), which the window %s\n", static_cast<int>(d.name.size()),
                d.name.data(), d.index, c ? "creates as another kind of control" : "never creates");
            std::abort();
        }
        c->geometry = { d.left, d.top, d.width, d.height };
        c->TabIndex = d.tab_index;
        c->font = d.font;
        c->container = d.container.empty() ? nullptr : find(d.container);
        const Extras& x = d.extras;
        if (x.back)
            c->BackColor = *x.back;
        if (x.fore)
            c->ForeColor = *x.fore;
        c->set_Visible(x.visible);
        c->set_Enabled(x.enabled);
        const std::string caption { d.caption };
        switch (d.kind) {
        case Kind::CommandButton:
            static_cast<rt::CommandButton*>(c)->set_Caption(caption);
            break;
        case Kind::OptionButton:
            static_cast<rt::OptionButton*>(c)->set_Caption(caption);
            static_cast<rt::OptionButton*>(c)->design_value(x.value);
            break;
        case Kind::Frame:
            static_cast<rt::Frame*>(c)->set_Caption(caption);
            break;
        case Kind::Label:
            static_cast<rt::Label*>(c)->set_Caption(caption);
            static_cast<rt::Label*>(c)->alignment = x.align;
            break;
        case Kind::PictureBox:
            static_cast<rt::PictureBox*>(c)->picture = std::string { x.picture };
            break;
        case Kind::Timer:
            static_cast<rt::Timer*>(c)->set_Interval(x.interval);
            break;
        case Kind::TextBox:
        case Kind::Grid:
            break;
        }
    }

    // The entry box's further setting: the input method is off while it has the focus.
    Text1.input_method_off = true;

    // The sheet as designed: ten rows and ten columns with one fixed row and column, and its
    // colours (the system colours of the answer cells, the headers and the highlighted cell
    // are the grid's own defaults).
    MSFlexGrid1.set_Height(4404);
    MSFlexGrid1.BackColorBkg = Rgb(128, 128, 128);
    MSFlexGrid1.GridColor = Rgb(192, 192, 192);
    MSFlexGrid1.GridColorFixed = Rgb(0, 0, 0);
}

// Each event that the window handles, with the procedure that handles it.
void Form1::wire_events()
{
    on_load = [this] { Form_Load(); };
    for (rt::OptionButton* option : Option1)
        option->on_click = [this](rt::Integer& Index) { Option1_Click(Index); };
    cmdStart.on_click = [this] { cmdStart_Click(); };
    Text1.on_key_press = [this](rt::Integer& KeyAscii) { Text1_KeyPress(KeyAscii); };
    Text1.on_change = [this] { Text1_Change(); };
    MSFlexGrid1.on_got_focus = [this] { MSFlexGrid1_GotFocus(); };
    Timer.on_timer = [this] { Timer_Timer(); };
    cmdStop.on_click = [this] { cmdStop_Click(); };
    cmdEnd.on_click = [this] { cmdEnd_Click(); };
}
