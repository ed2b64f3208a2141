#pragma once

// Numora writes nothing on standard error. Qt does, for conditions of the machine that the
// program cannot mend and the player cannot act on; this keeps those few quiet and lets every
// other message through.
void quiet_environment_messages();

#include <QString>
#include <QtGlobal>

// Whether a message of Qt's is one of the library lines that Numora does not print: they say
// nothing to the player, and the program carries on as it should.
bool unmeant_message(QtMsgType type, const QString& message);
