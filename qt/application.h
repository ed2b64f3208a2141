#pragma once

// The Qt application's settings that Numora needs: what must be set before QApplication exists
// (before_application) and after (configure_application). Neither concerns the form.

void before_application();
void configure_application();
