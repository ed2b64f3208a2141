#include "beep.h"

#include <dlfcn.h>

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

// libcanberra and the sound libraries it pulls in are loaded with the first beep, not at
// start-up, where they would only slow the window's first appearance.
struct Canberra {
    decltype(&ca_context_create) create {};
    decltype(&ca_context_destroy) destroy {};
    decltype(&ca_context_set_driver) set_driver {};
    decltype(&ca_context_change_props) change_props {};
    decltype(&ca_context_open) open {};
    decltype(&ca_context_play) play {};

    static const Canberra* load()
    {
        static const Canberra loaded = [] {
            Canberra c;
            void* library = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_LOCAL);
            if (!library)
                return c;
            c.create = reinterpret_cast<decltype(c.create)>(dlsym(library, "ca_context_create"));
            c.destroy = reinterpret_cast<decltype(c.destroy)>(dlsym(library, "ca_context_destroy"));
            c.set_driver = reinterpret_cast<decltype(c.set_driver)>(dlsym(library, "ca_context_set_driver"));
            c.change_props = reinterpret_cast<decltype(c.change_props)>(dlsym(library, "ca_context_change_props"));
            c.open = reinterpret_cast<decltype(c.open)>(dlsym(library, "ca_context_open"));
            c.play = reinterpret_cast<decltype(c.play)>(dlsym(library, "ca_context_play"));
            return c;
        }();
        const bool complete = loaded.create && loaded.destroy && loaded.set_driver && loaded.change_props
            && loaded.open && loaded.play;
        return complete ? &loaded : nullptr;
    }
};

// A context open on a driver that can play here: the desktop's sound server first, then ALSA
// where the machine has a card; nullptr where neither can.
ca_context* open_context(const Canberra& ca)
{
    for (const char* driver : { "pulse", "alsa" }) {
        if (std::string(driver) == "alsa" && !has_sound_card())
            break;
        ca_context* context = nullptr;
        if (ca.create(&context) != CA_SUCCESS)
            return nullptr;
        ca.set_driver(context, driver);
        ca.change_props(context, CA_PROP_APPLICATION_NAME, "Numora", nullptr);
        if (ca.open(context) == CA_SUCCESS)
            return context;
        ca.destroy(context);
    }
    return nullptr;
}

} // namespace

Beep::~Beep()
{
    if (m_context)
        Canberra::load()->destroy(m_context);
}

void Beep::play()
{
    const Canberra* ca = Canberra::load();
    if (!m_tried) {
        m_tried = true;
        m_context = ca ? open_context(*ca) : nullptr;
    }
    // ca_context_play hands the sound to the sound server or a playing thread and returns.
    if (m_context
        && ca->play(m_context, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION,
               "A key or an answer was refused", nullptr)
            == CA_SUCCESS)
        return;
    QApplication::beep();
}
