#pragma once

// The entry box as assistive tools see it: an editable text named by its label, whose edits go
// to the core as the player's.

class QAccessibleInterface;
class QObject;

// The accessible entry of an EntryBox, none for any other object.
QAccessibleInterface* entry_accessible(QObject* object);
