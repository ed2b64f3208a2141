# Numora's record on disk (record/store.*, record/writer.*): the SQLite store and its writer
# thread; the CSV export's text (record/csv.*) is numora::record's, which the browser shares. The
# Linux build links Debian's libsqlite3; the Windows build defines the target `numora_sqlite3`
# from the amalgamation before it includes this file.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/core.cmake)

find_package(Threads REQUIRED)
if(NOT TARGET numora_sqlite3)
    find_package(SQLite3 REQUIRED)
    add_library(numora_sqlite3 INTERFACE)
    target_link_libraries(numora_sqlite3 INTERFACE SQLite::SQLite3)
endif()

add_library(numora_store STATIC
    ${NUMORA_ROOT}/record/store.cpp
    ${NUMORA_ROOT}/record/writer.cpp
)
add_library(numora::store ALIAS numora_store)
target_link_libraries(numora_store PUBLIC numora::record PRIVATE numora_sqlite3 Threads::Threads)
target_link_libraries(numora_store INTERFACE Threads::Threads)
numora_warnings(numora_store)
