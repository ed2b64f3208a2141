# Numora's portable core, defined once for every build that compiles it: the Linux build (the
# top-level CMakeLists.txt), the Windows build (win32/) and the fuzzer (fuzz/). Each includes
# this file after its project() line; the flags that it sets for its own purposes (the fuzzer's
# instrumentation, the Windows static run time) reach the core through the directory's
# compile options. No toolkit header reaches any of these libraries.
#
#   numora::runtime  the form run time: controls, focus, timers, the record of an event
#   numora::present  the presentation layer: geometry, look, navigation, accessibility, narration
#   numora::core     the program on it: the window Form1, the sheet layout and the drill
#   numora::record   the model of a drill and its CSV text (record/); cmake/store.cmake adds
#                    its SQLite store
#   numora::progress the Progress window's rules: its chart, table of facts and words, from a
#                    record of drills as plain values
include_guard(GLOBAL)

get_filename_component(NUMORA_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

option(NUMORA_WERROR "Treat compiler warnings as errors" OFF)

# The warnings that all of Numora's own code builds with, errors where NUMORA_WERROR asks for it
# (make and the tests do); third-party code keeps its own flags. They are not errors by default
# because an optimisation level can bring false ones (GCC 12's -Wrestrict on std::string at -O3).
set(NUMORA_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
function(numora_warnings target)
    target_compile_options(${target} PRIVATE ${NUMORA_WARNING_FLAGS} $<$<BOOL:${NUMORA_WERROR}>:-Werror>)
endfunction()

add_library(numora_runtime STATIC
    ${NUMORA_ROOT}/runtime/basic.cpp
    ${NUMORA_ROOT}/runtime/control.cpp
    ${NUMORA_ROOT}/runtime/flexgrid.cpp
    ${NUMORA_ROOT}/runtime/form.cpp
    ${NUMORA_ROOT}/runtime/optionbutton.cpp
    ${NUMORA_ROOT}/runtime/random.cpp
    ${NUMORA_ROOT}/runtime/textbox.cpp
    ${NUMORA_ROOT}/runtime/timer.cpp
)
add_library(numora::runtime ALIAS numora_runtime)
target_include_directories(numora_runtime PUBLIC ${NUMORA_ROOT})
target_compile_features(numora_runtime PUBLIC cxx_std_20)
numora_warnings(numora_runtime)

add_library(numora_present STATIC
    ${NUMORA_ROOT}/present/accessible.cpp
    ${NUMORA_ROOT}/present/geometry.cpp
    ${NUMORA_ROOT}/present/input.cpp
    ${NUMORA_ROOT}/present/look.cpp
    ${NUMORA_ROOT}/present/narration.cpp
    ${NUMORA_ROOT}/present/navigation.cpp
    ${NUMORA_ROOT}/present/utf8.cpp
    ${NUMORA_ROOT}/present/words.cpp
)
add_library(numora::present ALIAS numora_present)
target_link_libraries(numora_present PUBLIC numora::runtime)
numora_warnings(numora_present)

add_library(numora_core STATIC
    ${NUMORA_ROOT}/app/form1.cpp
    ${NUMORA_ROOT}/sheet/layout.cpp
    ${NUMORA_ROOT}/drill/answer.cpp
    ${NUMORA_ROOT}/drill/clock.cpp
    ${NUMORA_ROOT}/drill/entry.cpp
    ${NUMORA_ROOT}/drill/start.cpp
)
add_library(numora::core ALIAS numora_core)
target_link_libraries(numora_core PUBLIC numora::runtime numora::present)
numora_warnings(numora_core)

# numora::record  the model of a drill, built from the facts that the window's events state, and
# the record's CSV text
add_library(numora_record STATIC
    ${NUMORA_ROOT}/record/csv.cpp
    ${NUMORA_ROOT}/record/drill.cpp
    ${NUMORA_ROOT}/record/recorder.cpp
)
add_library(numora::record ALIAS numora_record)
target_link_libraries(numora_record PUBLIC numora::runtime)
numora_warnings(numora_record)

add_library(numora_progress STATIC
    ${NUMORA_ROOT}/progress/chart.cpp
    ${NUMORA_ROOT}/progress/factgrid.cpp
    ${NUMORA_ROOT}/progress/facts.cpp
    ${NUMORA_ROOT}/progress/from_record.cpp
    ${NUMORA_ROOT}/progress/history.cpp
    ${NUMORA_ROOT}/progress/drills.cpp
    ${NUMORA_ROOT}/progress/theme.cpp
    ${NUMORA_ROOT}/progress/words.cpp
)
add_library(numora::progress ALIAS numora_progress)
# The words it shares with the narration (the lengths' names, the comparison with the best) are
# the presentation layer's.
target_link_libraries(numora_progress PUBLIC numora::record numora::present)
numora_warnings(numora_progress)
