# The Progress window's reading of the record on disk (progress/reading.*): the record's drills
# for the window, its CSV export and forgetting, on the SQLite store of cmake/store.cmake. The
# rules that it shows are numora::progress, in cmake/core.cmake.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/store.cmake)

add_library(numora_progress_reading STATIC ${NUMORA_ROOT}/progress/reading.cpp)
add_library(numora::progress_reading ALIAS numora_progress_reading)
target_link_libraries(numora_progress_reading PUBLIC numora::progress numora::store PRIVATE numora_sqlite3)
numora_warnings(numora_progress_reading)
