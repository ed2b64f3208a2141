#pragma once

// Numora's window: the drill sheet with its length options, the Start, Stop and Exit buttons,
// the seconds display and the entry box. The class holds the window's controls in the order in
// which they are created, its variables, and its event procedures. The procedures live beside
// the subsystem that they make up: the sheet layout in sheet/, the drill in drill/.

#include "runtime/basic.h"
#include "runtime/commandbutton.h"
#include "runtime/controlarray.h"
#include "runtime/flexgrid.h"
#include "runtime/form.h"
#include "runtime/frame.h"
#include "runtime/label.h"
#include "runtime/optionbutton.h"
#include "runtime/picturebox.h"
#include "runtime/textbox.h"
#include "runtime/timer.h"

class Form1 : public rt::Form {
public:
    explicit Form1(rt::Host& host);

    // The controls, declared in the order of creation.
    rt::PictureBox& pic1;
    rt::TextBox& Text1;
    rt::FlexGrid& MSFlexGrid1;
    rt::CommandButton& cmdStop;
    rt::Timer& Timer;
    rt::Frame& Frame1;
    rt::ControlArray<rt::OptionButton> Option1;
    rt::CommandButton& cmdEnd;
    rt::CommandButton& cmdStart;
    rt::Label& Label5;
    rt::Label& Label2;
    rt::Label& Label1;
    rt::Label& Label4;
    rt::Label& Label3;

    // The window's variables.
    rt::Integer sheetRows { 0 };
    rt::Array<rt::Integer, 0, 10> colDigits;
    rt::Array<rt::Integer, 0, 10> rowDigits;
    rt::Integer secCount { 0 };
    rt::Integer headerIndex { 0 };

    // Sheet layout (sheet/layout.cpp).
    void Form_Load();
    void Option1_Click(rt::Integer& Index);

    // Drill start (drill/start.cpp).
    void cmdStart_Click();

    // Answer entry and checking (drill/answer.cpp).
    void Text1_KeyPress(rt::Integer& KeyAscii);
    void Text1_Change();
    void MSFlexGrid1_GotFocus();

    // Elapsed time, Stop and Exit (drill/clock.cpp).
    void Timer_Timer();
    void cmdStop_Click();
    void cmdEnd_Click();

private:
    rt::ControlArray<rt::OptionButton> create_options();
    void apply_design();
    void wire_events();
};
