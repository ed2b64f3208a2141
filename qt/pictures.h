#pragma once

// The program's pictures, from app/res/ through the resources, by the names that the design
// gives them: "flower" (the window icon) and "warning" (the sign of the picture box). Each comes
// with every size it was drawn at, so Qt can pick the sharp one for the screen.

#include <string>

#include <QIcon>
#include <QSize>

QIcon load_picture(const std::string& name);

// The size at which a picture shows in a picture box: its smallest drawing, in logical pixels.
QSize picture_size(const QIcon& picture);
