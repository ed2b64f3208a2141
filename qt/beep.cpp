#include "beep.h"

#include <QApplication>

#include <canberra.h>

Beep::~Beep()
{
    if (m_context)
        ca_context_destroy(m_context);
}

void Beep::play()
{
    if (!m_context) {
        if (ca_context_create(&m_context) == CA_SUCCESS)
            ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, "Numora", nullptr);
        else
            m_context = nullptr;
    }

    // ca_context_play hands the sound to the sound server or a playing thread and returns.
    if (m_context
        && ca_context_play(m_context, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION,
               "A key or an answer was refused", nullptr)
            == CA_SUCCESS)
        return;
    QApplication::beep();
}
