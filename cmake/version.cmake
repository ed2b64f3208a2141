# The one definition of Numora's version: the program, its Windows version record, the desktop
# metadata and the package take it from here.
set(NUMORA_VERSION 1.0.0.0)
set(NUMORA_VERSION_TEXT "1.00")
