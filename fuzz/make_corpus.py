#!/usr/bin/env python3
"""Writes the seed corpus of the event-stream fuzzer: a handful of small streams that walk the
window through a drill, in the byte format that fuzz/event_stream_fuzzer.cpp reads.

    fuzz/make_corpus.py [folder]      # default: fuzz/corpus

The streams that answer by typing know the digits that a seed draws: the generator below is
the run time's (a 64-bit Mersenne Twister, 24 bits of each value as a real in [0, 1), and the
digit floor(x * 9 + 1)), so that the corpus stays the same file for file on every machine.
"""

import os
import struct
import sys

# Opcodes: the first of each kind in the fuzzer's table.
KEY, KEY_WIDE, ENTER, ANSWER, CLICK, OPTION_CLICK, PASTE = 0, 6, 8, 11, 14, 17, 18
GRID, GRID_WIDE, TAB, FOCUS, TIME_MS, TIME_S, END = 20, 22, 23, 25, 27, 29, 31

# Operands.
START, STOP, SHORT, MIDDLE, LONG = range(5)
KEY_ENTER, KEY_BACKSPACE = 10, 11
# Answers of a player who knows the sum (the low three bits; the rest is a variant's detail).
TYPED, LEADING_ZEROS, SPACED, WRONG, UNCONFIRMED, ZEROS_RUN, MARKED, ENTER_ONLY = range(8)
# MARKED's detail: bit 0 puts the mark before the sum, the rest picks it: x, tab, point, plus,
# minus, an Arabic-Indic digit, NUL, CR LF.

MASK64 = (1 << 64) - 1


class MersenneTwister64:
    """std::mt19937_64."""

    def __init__(self, seed):
        self.state = [seed & MASK64]
        for i in range(1, 312):
            prev = self.state[-1]
            self.state.append((6364136223846793005 * (prev ^ (prev >> 62)) + i) & MASK64)
        self.index = 312

    def next(self):
        if self.index == 312:
            for i in range(312):
                y = (self.state[i] & 0xFFFFFFFF80000000) | (self.state[(i + 1) % 312] & 0x7FFFFFFF)
                value = self.state[(i + 156) % 312] ^ (y >> 1)
                if y & 1:
                    value ^= 0xB5026F5AA96619E9
                self.state[i] = value
            self.index = 0
        y = self.state[self.index]
        self.index += 1
        y ^= (y >> 29) & 0x5555555555555555
        y ^= (y << 17) & 0x71D67FFFEDA60000
        y ^= (y << 37) & 0xFFF7EEE000000000
        y ^= y >> 43
        return y & MASK64


def drawn_digits(seed):
    """The column and row digits that the first Start after launch draws for `seed`."""
    twister = MersenneTwister64(seed)
    digits = [int((twister.next() >> 40) / 2**24 * 9.0 + 1.0) for _ in range(20)]
    return digits[:10], digits[10:]


def stream(seed, *events):
    return struct.pack("<Q", seed) + b"".join(events)


def key(code):
    return bytes([KEY, code])


def key_wide(code):
    return bytes([KEY_WIDE]) + struct.pack("<h", code)


def typed(text):
    return b"".join(key(int(ch)) for ch in text)


def enter():
    return bytes([ENTER])


def click(which):
    return bytes([CLICK, which])


def option_click(index):
    return bytes([OPTION_CLICK]) + struct.pack("<h", index)


def answer(variant, detail=0):
    return bytes([ANSWER, variant | detail << 3])


def paste(pattern, repeat=1, append=False):
    return bytes([PASTE, 1 if append else 0, len(pattern)]) + struct.pack("<H", repeat) + pattern


def grid(row, col):
    return bytes([GRID]) + struct.pack("<bb", row, col)


def grid_wide(row, col):
    return bytes([GRID_WIDE]) + struct.pack("<ii", row, col)


def tab(backward=False):
    return bytes([TAB, 1 if backward else 0])


def focus(place):
    return bytes([FOCUS, place])


def ms(delta):
    return bytes([TIME_MS]) + struct.pack("<H", delta)


def seconds(delta):
    return bytes([TIME_S]) + struct.pack("<I", delta)


def end(close=False):
    return bytes([END, 1 if close else 0])


def short_sheet_typed(seed):
    """Start, then every cell of the Short sheet answered right by typing, a second apart."""
    cols, rows = drawn_digits(seed)
    events = [click(START)]
    for r in range(3):
        for c in range(10):
            events += [typed(str(rows[r] + cols[c])), enter(), ms(1000)]
    return stream(seed, *events)


CORPUS = {
    "short_sheet_right": short_sheet_typed(1),
    "wrong_answers": stream(
        2,
        typed("7"), enter(),  # before any Start every answer is wrong
        click(START),
        answer(WRONG), enter(),  # then Enter on the emptied entry
        typed("0"), enter(), typed("00"), enter(),
        answer(LEADING_ZEROS, 2), answer(SPACED, 5),
        answer(MARKED, 0), answer(MARKED, 3), answer(MARKED, 7), answer(MARKED, 9),
        answer(MARKED, 10), answer(MARKED, 12),
        answer(WRONG, 8), answer(TYPED),
    ),
    "refused_keys": stream(
        3,
        key(32), click(START),
        *[key_wide(code) for code in (32, 43, 45, 46, 47, 58, 65, 97, 127, 128, 255, 0x3000, 0x7FFF)],
        *[key_wide(code) for code in (-1, -32768, 3, 22, 24, 27, 0)],
        key(KEY_BACKSPACE), typed("12"), key(KEY_BACKSPACE), key(ord("x")), answer(TYPED),
    ),
    "paste": stream(
        4,
        click(START),
        paste(b"7" * 16, 65535), enter(),  # a megabyte of sevens: wrong
        answer(ZEROS_RUN, 31),  # a megabyte of zeros, then the sum: right
        paste(b"\x00\xff 12\t"), key(KEY_BACKSPACE), paste(b"34", append=True), enter(),
        paste(b"   "), enter(), paste(b""), enter(),
        answer(UNCONFIRMED), grid(2, 5), answer(SPACED, 15),
    ),
    "options_mid_drill": stream(
        5,
        click(START), answer(TYPED), answer(TYPED), answer(TYPED),
        click(LONG), answer(TYPED), click(MIDDLE), click(MIDDLE),
        *[option_click(index) for index in (7, -1, 32767, -32768, 1, 2, 0)],
        grid(0, 5), grid(2, 0), grid(-1, -1), grid(11, 3), grid(3, 4), grid(0, 0),
        grid_wide(2**31 - 1, -(2**31)), grid_wide(1, 10),
        *[tab() for _ in range(7)], *[tab(backward=True) for _ in range(7)],
        *[focus(place) for place in range(16)],
        click(SHORT), click(START), *[answer(TYPED) for _ in range(31)],
    ),
    "long_clock": stream(
        6,
        click(START), seconds(32766), seconds(1), ms(999), ms(1), seconds(10**6),
        click(START), *[ms(500) for _ in range(5)], click(STOP), seconds(100),
        click(LONG), click(START),
        *[answer(TYPED) + ms(1500) for _ in range(100)],  # the last answer stops the clock
        seconds(2**32 - 1), answer(ENTER_ONLY),
    ),
    "exit": stream(7, click(START), typed("5"), end()),
    "close": stream(8, seconds(5), end(close=True)),
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    os.makedirs(folder, exist_ok=True)
    for name, data in CORPUS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
