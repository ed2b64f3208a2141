// For run-tests.sh: the colours of one of the Progress window's themes, from the core itself,
// so that the screenshots can be checked against what the core says the window paints:
// the background, the text, the empty cell's fill, the lines and the sheets' marks, then each
// band's fill and figure, quick to slow, each as "r g b".
//
//   theme_colours.exe light|dark|high-contrast
//   back 255 255 255
//   text 26 26 26
//   empty 242 242 242
//   grid 221 221 221
//   point 0 114 178
//   band 0 253 231 37 0 0 0
//   ...

#include <cstdio>
#include <string>

#include "progress/theme.h"

int main(int argc, char** argv)
{
    using progress::Theme;
    const std::string name = argc == 2 ? argv[1] : "";
    if (name != "light" && name != "dark" && name != "high-contrast") {
        std::fprintf(stderr, "theme_colours.exe light|dark|high-contrast\n");
        return 2;
    }
    const progress::Palette& p = progress::palette(name == "light" ? Theme::Light : name == "dark" ? Theme::Dark : Theme::HighContrast);
    const auto print = [](const char* what, progress::Rgb c) { std::printf("%s %d %d %d\n", what, c.r, c.g, c.b); };
    print("back", p.back);
    print("text", p.text);
    print("empty", p.empty_cell);
    print("grid", p.grid);
    print("point", p.point);
    for (std::size_t b = 0; b < p.bands.size(); ++b)
        std::printf("band %zu %d %d %d %d %d %d\n", b, p.bands[b].back.r, p.bands[b].back.g, p.bands[b].back.b, p.bands[b].fore.r,
            p.bands[b].fore.g, p.bands[b].fore.b);
    return 0;
}
