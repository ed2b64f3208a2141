#pragma once

// Numora writes nothing on standard error. Qt does, for conditions of the machine that the
// program cannot mend and the player cannot act on; this keeps those few quiet and lets every
// other message through.
void quiet_environment_messages();
