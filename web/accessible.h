#pragma once

// What assistive tools learn of the page, mapped from the presentation layer
// (present/accessible.h) onto HTML and ARIA. The buttons, the radio buttons in their fieldset,
// the text input and the labels are native elements and speak for themselves; the entry box is
// labelled by its label's element (<label for>). The sheet is a table with the ARIA grid
// pattern: its header cells are columnheader and rowheader, its answer cells gridcell, the
// current answer cell aria-selected and the entry box's aria-activedescendant, so a screen
// reader follows the cursor while the focus stays in the entry box; each answer cell carries its
// task as its description. The warning sign is an image named by its meaning while it shows
// (present::Narrator::sign_name), and the words that each event tells a player who hears the
// window (present::Narrator) go to the page's live region.

#include <cstdint>

#include "json.h"
#include "runtime/flexgrid.h"
#include "runtime/form.h"

namespace accessible {

// The ARIA role of a control ("" where the element's own role is right, or none is wanted) and
// of a sheet cell.
const char* aria_role(const rt::Control& control);
const char* aria_cell_role(const rt::FlexGrid& grid, std::int32_t row, std::int32_t col);

// The members "role" and "name" of a control's record (the name where the element's content
// does not give it; the window names the sign).
void write(Json& json, const rt::Form& form, const rt::Control& control);

} // namespace accessible
