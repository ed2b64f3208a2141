#pragma once

// The program's pictures, from app/res/ through the resources, by the names that the design
// gives them: "flower" (the window icon) and "warning" (the sign of the picture box). Each comes
// with every size it was drawn at, so Qt can pick the sharp one for the screen.

#include <string>

#include <QIcon>

QIcon load_picture(const std::string& name);
