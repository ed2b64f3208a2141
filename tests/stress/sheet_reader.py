"""Reads Numora's window as a screen reader does, through AT-SPI: the sheet as a table of
cells with their text and the current cell, and the controls by their names."""

import time

import pyatspi


def application(name="numora", timeout=60):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    raise RuntimeError(f"no accessible application {name}")


def find(node, predicate):
    if predicate(node):
        return node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            found = find(child, predicate)
            if found is not None:
                return found
    return None


class Sheet:
    def __init__(self, app):
        node = find(app, lambda n: n.getRole() == pyatspi.ROLE_TABLE)
        if node is None:
            raise RuntimeError("the window shows no table")
        self._table = node.queryTable()

    @property
    def shape(self):
        return self._table.nRows, self._table.nColumns

    def text(self, row, col):
        return self._table.getAccessibleAt(row, col).name

    def current(self):
        rows, cols = self.shape
        for r in range(rows):
            for c in range(cols):
                if self._table.getAccessibleAt(r, c).getState().contains(pyatspi.STATE_SELECTED):
                    return r, c
        return None

    def expected(self, row, col):
        return int(self.text(row, 0)) + int(self.text(0, col))


def wait_for(condition, timeout=30.0, step=0.02):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return condition()
