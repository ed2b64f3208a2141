/*
 * Changes a caption and notes it, unless the words are the same.
 */
#include "label.h"

namespace rt {

void Label::set_Caption(std::string caption)
{
    if (m_caption == caption)
        return;
    m_caption = std::move(caption);
    changed(Property::Caption);
}

} // namespace rt
