# The core's unit tests, one program each (tests/NAME.cpp), listed once for every build that runs
# them: the Linux build (tests/CMakeLists.txt) and the Windows build (win32/CMakeLists.txt), whose
# win32/run-tests.sh runs each under Wine by this same list.
set(NUMORA_CORE_TESTS
    runtime_test
    form1_test
    layout_test
    start_test
    answer_test
    clock_test
    present_test
    narration_test
    facts_test
    recorder_test
    store_test
    progress_test
)
