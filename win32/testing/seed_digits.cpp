// For run-tests.sh: prints the header digits of the drill that NumoraSeeded.exe starts with
// NUMORA_SEED=<seed>, read from a Form1 of the core after a click on Start, so that the test
// can type right answers without reading them off the screen. Prints the ten column digits on
// one line, then the row digits of the sheet's rows on the next; with a count of drills, the
// two lines of each drill that Start begins in turn.
//
//   seed_digits.exe <seed> [drills]

#include <cstdio>
#include <cstdlib> // std::atoi
#include <memory>

#include "app/form1.h"
#include "runtime/host.h"
#include "runtime/random.h"
#include "tests/support/seed.h"

namespace {

// A host that shows nothing.
class NoHost : public rt::Host {
public:
    void update(const rt::Update& update) override
    {
        if (update.error)
            std::fprintf(stderr, "%s\n", update.error->c_str());
    }
    void beep() override { }
};

} // namespace

int main(int argc, char** argv)
{
    const auto seed = argc == 2 || argc == 3 ? seeded::parse(argv[1]) : std::nullopt;
    const int drills = argc == 3 ? std::atoi(argv[2]) : 1;
    if (!seed || drills < 1) {
        std::fprintf(stderr, "usage: seed_digits <seed> [drills]\n");
        return 2;
    }
    NoHost host;
    Form1 form(host);
    form.set_random(std::make_unique<rt::SeededRandom>(*seed));
    form.start();
    for (int d = 0; d < drills; ++d) {
        form.click(form.cmdStart);
        const rt::FlexGrid& grid = form.MSFlexGrid1;
        for (std::int32_t c = 1; c < grid.Cols(); ++c)
            std::printf("%s%s", c > 1 ? " " : "", grid.text_at(0, c).c_str());
        std::printf("\n");
        for (std::int32_t r = 1; r < grid.Rows(); ++r)
            std::printf("%s%s", r > 1 ? " " : "", grid.text_at(r, 0).c_str());
        std::printf("\n");
    }
    return form.ended() ? 1 : 0;
}
