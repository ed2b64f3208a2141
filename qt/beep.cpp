#include "beep.h"

#include <fstream>
#include <string>

#include <QApplication>

#include <canberra.h>

namespace {

// Whether the kernel knows a sound card. ALSA reports a missing card on standard error, so it
// is asked only where one exists.
bool has_sound_card()
{
    std::ifstream cards("/proc/asound/cards");
    std::string line;
    return cards && std::getline(cards, line) && line.find("no soundcards") == std::string::npos;
}

// A context open on a driver that can play here: the desktop's sound server first, then ALSA
// where the machine has a card; nullptr where neither can.
ca_context* open_context()
{
    for (const char* driver : { "pulse", "alsa" }) {
        if (std::string(driver) == "alsa" && !has_sound_card())
            break;
        ca_context* context = nullptr;
        if (ca_context_create(&context) != CA_SUCCESS)
            return nullptr;
        ca_context_set_driver(context, driver);
        ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Numora", nullptr);
        if (ca_context_open(context) == CA_SUCCESS)
            return context;
        ca_context_destroy(context);
    }
    return nullptr;
}

} // namespace

Beep::~Beep()
{
    if (m_context)
        ca_context_destroy(m_context);
}

void Beep::play()
{
    if (!m_tried) {
        m_tried = true;
        m_context = open_context();
    }
    // ca_context_play hands the sound to the sound server or a playing thread and returns.
    if (m_context
        && ca_context_play(m_context, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION,
               "A key or an answer was refused", nullptr)
            == CA_SUCCESS)
        return;
    QApplication::beep();
}
