// Answer entry and checking: the key filter of the entry box, the mirror that shows every
// change of the entry in the current cell, the check of the answer at Enter, the move of the
// cursor after a right answer, and the grid's hand-back of the focus to the entry box.

#include "app/form1.h"
#include "drill/entry.h"
#include "runtime/keys.h"

using rt::Integer;
using rt::Long;

namespace {

// Digits and every control code (Backspace, Enter, the clipboard keys, Escape, negative codes)
// pass; the space, the signs and everything from the colon up are refused.
bool key_passes(Integer k) { return k <= 57 && (k >= 48 || k < 32); }

} // namespace

void Form1::Text1_KeyPress(Integer& KeyAscii)
{
    if (!key_passes(KeyAscii)) {
        state({ .kind = rt::FactKind::Refused, .key = KeyAscii.value() });
        Beep();
        pic1.set_Visible(true);
        KeyAscii = 0;
        return;
    }
    if (KeyAscii != rt::key_enter)
        return;

    // The answer check.
    KeyAscii = 0; // Enter never reaches the entry box
    MSFlexGrid1.set_Text(Text1.Text());
    const Integer c = rt::CInt(MSFlexGrid1.Col());
    const Integer r = rt::CInt(MSFlexGrid1.Row());
    if (drill::trim(MSFlexGrid1.Text()).empty()) // an empty entry reads as 0
        MSFlexGrid1.set_Text(Str(0));

    // Only an answer cell has digits to check against; with a header cell current the answer
    // is wrong rather than an index outside the digit arrays.
    bool right = false;
    if (colDigits.in_bounds(c - 1) && rowDigits.in_bounds(r - 1) && c >= 1 && r >= 1) {
        const Integer expected = rowDigits(r - 1) + colDigits(c - 1);
        const drill::Entry v(MSFlexGrid1.Text());
        right = v.equals(expected.value()) && !v.is_zero();
    }

    state({ .kind = rt::FactKind::Answered, .row = r.value(), .col = c.value(), .value = MSFlexGrid1.Text(), .right = right });

    if (!right) {
        Text1.set_Text(""); // raises Text1_Change, which empties the cell too
        pic1.set_Visible(true);
        Beep();
        return;
    }

    // The move after a right answer.
    if (MSFlexGrid1.Col() == 10) {
        MSFlexGrid1.set_Col(0);
        const Long lastRow = Long(MSFlexGrid1.Rows()) - 1;
        if (MSFlexGrid1.Row() == lastRow) {
            MSFlexGrid1.set_Row(0);
            Timer.set_Enabled(false);
            state({ .kind = rt::FactKind::SheetDone, .seconds = secCount.value() });
        }
        MSFlexGrid1.set_Row(Long(MSFlexGrid1.Row()) + 1);
    }
    MSFlexGrid1.set_Col(Long(MSFlexGrid1.Col()) + 1);
    MSFlexGrid1.SetFocus();
    pic1.set_Visible(false);
}

void Form1::Text1_Change() { MSFlexGrid1.set_Text(Text1.Text()); }

void Form1::MSFlexGrid1_GotFocus()
{
    Text1.SetFocus();
    Text1.set_Text(MSFlexGrid1.Text());
}
