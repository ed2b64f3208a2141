#pragma once

// A box that shows a picture at its own size at the top left corner, cut off where the box is
// smaller. Numora's picture box is never a stop of the Tab key: it only shows a sign.

#include "control.h"

namespace rt {

class PictureBox : public Control {
public:
    PictureBox(Form& form, std::string name)
        : Control(form, Kind::PictureBox, std::move(name))
    {
    }

    std::string picture; // the name of the image, as the front-end's resources know it
};

} // namespace rt
