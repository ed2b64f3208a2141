#pragma once

// The program's pictures by the names that the core gives them: "flower", the window's icon,
// and "warning", the sign that pic1 shows. Both are icon resources of numora.rc that hold
// several sizes; the loader asks for a pixel size (a picture box's pictures are drawn at their
// own 32 x 32, whatever the DPI; the window's icons at the system's icon sizes), and the system
// picks that size from the resource, or the nearest one and scales it. The resources are numbered (the flower
// is 1, the icon that the shell shows for Numora.exe); the table in pictures.cpp maps the names
// to the numbers. Loaded icons are kept until clear(), which a DPI change calls.

#include <windows.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>

class Pictures {
public:
    explicit Pictures(HINSTANCE instance);
    ~Pictures();
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;

    // The picture as a square icon of `size` pixels, owned by the cache; nullptr when there is
    // no such picture.
    HICON icon(std::string_view name, int size);
    // The picture at a size the system knows (SM_CXICON, SM_CXSMICON), shared and never
    // destroyed: what a window class needs, since it outlives any one window.
    HICON shared_icon(std::string_view name, int size) const;
    void clear();

private:
    // The resource id of a picture, 0 for none.
    static WORD resource(std::string_view name);

    HINSTANCE m_instance;
    std::map<std::pair<std::string, int>, HICON> m_icons;
};
