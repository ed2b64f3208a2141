/*
 * Loads icon resources by name and size, and keeps those from icon() until clear() or the
 * destructor destroys them.
 */
#include "pictures.h"

Pictures::Pictures(HINSTANCE instance)
    : m_instance(instance)
{
}

Pictures::~Pictures() { clear(); }

WORD Pictures::resource(std::string_view name)
{
    // The ids that numora.rc gives the icon resources.
    struct Entry {
        std::string_view name;
        WORD id;
    };
    static constexpr Entry table[] = { { "flower", 1 }, { "warning", 2 } };
    for (const Entry& e : table)
        if (e.name == name)
            return e.id;
    return 0;
}

HICON Pictures::icon(std::string_view name, int size)
{
    // A name without a resource, or a load that fails, is kept as null too and is not tried again
    // before clear().
    auto [it, inserted] = m_icons.try_emplace({ std::string { name }, size }, nullptr);
    if (inserted)
        if (const WORD id = resource(name))
            it->second = static_cast<HICON>(
                LoadImageW(m_instance, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    return it->second;
}

HICON Pictures::shared_icon(std::string_view name, int size) const
{
    const WORD id = resource(name);
    // Icons loaded with LR_SHARED belong to the system, so they stay out of m_icons, where clear()
    // would destroy them.
    return id ? static_cast<HICON>(LoadImageW(m_instance, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_SHARED))
              : nullptr;
}

void Pictures::clear()
{
    for (auto& [key, icon] : m_icons)
        if (icon)
            DestroyIcon(icon);
    m_icons.clear();
}
