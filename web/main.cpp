// Numora in the browser: the window and its logic are the core (Form1); this is the page's
// front-end that shows it. main() starts the program as the page loads; the functions below are
// the page's way in, one for each kind of action that it forwards (window.js).

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>

#include <memory>
#include <string>
#include <utility>

#include "app/form1.h"
#include "window.h"

namespace {

// One run of the program: the window first, since the form reports to it until its end.
struct Numora {
    Window window;
    Form1 form { window };
};
std::unique_ptr<Numora> numora;
std::string replacement; // the text that the last key put in place of what it typed

EM_JS(void, page_ended, (), { Module.numoraEnded(); });

// After its last record the program is torn down, outside every call of the form.
void tear_down(void*)
{
    if (!numora || !numora->form.ended()) // a new run started meanwhile
        return;
    numora.reset();
    page_ended();
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void numora_start()
{
    numora.reset();
    numora = std::make_unique<Numora>();
    numora->window.on_ended = [] { emscripten_set_timeout(tear_down, 0, nullptr); };
    numora->form.start();
    numora->window.open(numora->form);
}

EMSCRIPTEN_KEEPALIVE void numora_click(int id)
{
    if (numora)
        numora->window.click(id);
}

EMSCRIPTEN_KEEPALIVE void numora_focus(int id)
{
    if (numora)
        numora->window.focus(id);
}

EMSCRIPTEN_KEEPALIVE void numora_grid_press(int id, int x, int y)
{
    if (numora)
        numora->window.grid_press(id, x, y);
}

// The `removed` UTF-16 code units at `at` replaced by `text`.
EMSCRIPTEN_KEEPALIVE void numora_edit(int id, int at, int removed, const char* text)
{
    if (numora && at >= 0 && removed >= 0)
        numora->window.edit(id, static_cast<std::size_t>(at), static_cast<std::size_t>(removed), text);
}

EMSCRIPTEN_KEEPALIVE void numora_refresh(int id)
{
    if (numora)
        numora->window.refresh(id);
}

// What the page does with the key, as present::KeyAnswer::Action: 0, the browser applies it;
// 1 and 3, it must not; 2, it must insert numora_replacement() in its place.
EMSCRIPTEN_KEEPALIVE int numora_key_down(int target, const char* key, int modifiers, int repeat)
{
    if (!numora)
        return 0;
    present::KeyAnswer answer = numora->window.key_down(target, key, modifiers, repeat != 0);
    replacement = std::move(answer.text);
    return static_cast<int>(answer.action);
}

EMSCRIPTEN_KEEPALIVE const char* numora_replacement() { return replacement.c_str(); }

// The page has read the record of earlier drills (record.js): the best time in seconds of a
// Short, Middle and Long sheet, -1 for a length without a done sheet.
EMSCRIPTEN_KEEPALIVE void numora_record_read(int short_best, int middle_best, int long_best)
{
    if (!numora)
        return;
    present::BestTimes best;
    for (const auto& [rows, seconds] : { std::pair { 3, short_best }, { 5, middle_best }, { 10, long_best } })
        if (seconds >= 0)
            best[rows] = seconds;
    numora->window.record_read(best);
}

// The record was emptied on the Progress page.
EMSCRIPTEN_KEEPALIVE void numora_record_forgotten()
{
    if (numora)
        numora->window.record_forgotten();
}

// The text of text box `id` as the core holds it, UTF-8, until the next call: the page's tests
// read it beside the page's own box, which may show a part of it.
EMSCRIPTEN_KEEPALIVE const char* numora_text(int id) { return numora ? numora->window.text(id).c_str() : ""; }

} // extern "C"

int main() { numora_start(); }
