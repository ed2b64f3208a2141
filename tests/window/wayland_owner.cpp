// wayland_owner: a Wayland clipboard owner for the window tests.
//
//   wayland_owner SERIAL --silent   owns the clipboard, offering text, and never writes it to
//                                   anyone who asks (nor closes the pipe): an owner that hangs
//   wayland_owner SERIAL TEXT       owns the clipboard and writes TEXT to each client that asks
//
// It connects to $WAYLAND_DISPLAY, takes the clipboard, prints "owned" once the compositor has
// answered, and serves until it is killed or another client takes the clipboard. weston takes a
// selection from any client, and of two the one with the later SERIAL (1, 2, ...), whether or
// not the owner of the other has gone yet.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <wayland-client.h>

namespace {

struct Owner {
    wl_seat* seat { nullptr };
    wl_data_device_manager* manager { nullptr };
    bool silent { false };
    std::string text;
    std::vector<int> held; // the pipes of a silent owner, never written nor closed
};

const wl_registry_listener registry_listener {
    [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
        auto* owner = static_cast<Owner*>(data);
        if (!owner->seat && std::strcmp(interface, wl_seat_interface.name) == 0)
            owner->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (!owner->manager && std::strcmp(interface, wl_data_device_manager_interface.name) == 0)
            owner->manager = static_cast<wl_data_device_manager*>(
                wl_registry_bind(registry, name, &wl_data_device_manager_interface, 3));
    },
    [](void*, wl_registry*, std::uint32_t) {},
};

const wl_data_source_listener source_listener {
    [](void*, wl_data_source*, const char*) {},
    // send: the text, or nothing ever.
    [](void* data, wl_data_source*, const char*, std::int32_t fd) {
        auto* owner = static_cast<Owner*>(data);
        if (owner->silent) {
            owner->held.push_back(fd);
            return;
        }
        std::size_t at = 0;
        while (at < owner->text.size()) {
            const ssize_t wrote = write(fd, owner->text.data() + at, owner->text.size() - at);
            if (wrote <= 0)
                break;
            at += static_cast<std::size_t>(wrote);
        }
        close(fd);
    },
    // cancelled: another client took the clipboard.
    [](void*, wl_data_source*) { _exit(0); },
    [](void*, wl_data_source*) {},
    [](void*, wl_data_source*) {},
    [](void*, wl_data_source*, std::uint32_t) {},
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: wayland_owner SERIAL --silent | TEXT\n");
        return 2;
    }
    const auto serial = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    Owner owner;
    owner.silent = std::strcmp(argv[2], "--silent") == 0;
    owner.text = owner.silent ? "" : argv[2];
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wayland_owner: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &owner);
    wl_display_roundtrip(display);
    if (!owner.seat || !owner.manager) {
        std::fprintf(stderr, "wayland_owner: the compositor has no seat or no data device manager\n");
        return 1;
    }
    wl_data_source* source = wl_data_device_manager_create_data_source(owner.manager);
    wl_data_source_add_listener(source, &source_listener, &owner);
    wl_data_source_offer(source, "text/plain;charset=utf-8");
    wl_data_source_offer(source, "UTF8_STRING");
    wl_data_device* device = wl_data_device_manager_get_data_device(owner.manager, owner.seat);
    wl_data_device_set_selection(device, source, serial);
    wl_display_roundtrip(display);
    std::printf("owned\n");
    std::fflush(stdout);
    while (wl_display_dispatch(display) != -1) {
    }
    return 0;
}
