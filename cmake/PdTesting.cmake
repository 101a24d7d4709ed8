# Test helpers shared by every component.
if(PD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
endif()
if(PD_BENCHMARKS)
  find_package(benchmark QUIET)
endif()

# Private folders so tests never touch a display or the user's settings.
set(PD_TEST_HOME ${CMAKE_BINARY_DIR}/testenv)
file(MAKE_DIRECTORY ${PD_TEST_HOME}/config ${PD_TEST_HOME}/runtime ${PD_TEST_HOME}/tmp)
file(CHMOD ${PD_TEST_HOME}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

set(PD_TEST_OUTPUT_DIR ${CMAKE_BINARY_DIR}/tests)

# The test programs' own code is compiled for a quick build, not for speed:
# these flags follow the build type's, so the libraries under test keep theirs
# and the tests see the same code the programs run. Empty: the build type's.
# Only Release and RelWithDebInfo builds take them: a Debug build keeps its
# debug information in the tests, and the sanitizer build keeps the build
# type's flags (its reports need -g).
set(PD_TEST_COMPILE_FLAGS "-O1 -g0" CACHE STRING
    "Compile flags of the tests' own sources in Release and RelWithDebInfo builds")

# A test program that skipped some of its tests and failed none exits with
# this code (the test mains: platform/testsupport/TestExit.h); ctest reports
# the test as skipped. A failure in the same program still fails it.
set(PD_TEST_SKIP_CODE 77)

# pd_test_target(<target>): a target that only tests use gets the test compile
# flags, and runs moc only when one of its sources declares a QObject.
function(pd_test_target target)
  if(PD_TEST_COMPILE_FLAGS AND NOT PD_SANITIZE)
    separate_arguments(flags UNIX_COMMAND "${PD_TEST_COMPILE_FLAGS}")
    target_compile_options(${target} PRIVATE "$<$<CONFIG:Release,RelWithDebInfo>:${flags}>")
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(moc OFF)
  foreach(src ${sources})
    if(NOT IS_ABSOLUTE ${src})
      set(src ${dir}/${src})
    endif()
    # moc also reads the header of the same name beside a source.
    get_filename_component(header ${src} NAME_WLE)
    get_filename_component(header_dir ${src} DIRECTORY)
    foreach(file ${src} ${header_dir}/${header}.h)
      if(EXISTS ${file})
        file(STRINGS ${file} qobject REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
        if(qobject)
          set(moc ON)
        endif()
      endif()
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC ${moc})
endfunction()

# pd_test_env(<test>): the environment every test runs in. Each test has a
# system temporary folder of its own (TMPDIR), so what one test leaves or
# sweeps there never meets another test running beside it. The folders are
# made again by the test pd_testenv, which every test requires (ctest runs it
# first, for a single test too): a removed build/testenv is no failure.
function(pd_test_env test)
  set(tmp ${PD_TEST_HOME}/systmp/${test})
  file(MAKE_DIRECTORY ${tmp})
  set_property(GLOBAL APPEND PROPERTY PD_TEST_TMP_DIRS ${tmp})
  set_tests_properties(${test} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${PD_TEST_HOME}/config;XDG_RUNTIME_DIR=${PD_TEST_HOME}/runtime;PD_BIN_DIR=${PD_BIN_DIR};PD_SOURCE_DIR=${CMAKE_SOURCE_DIR};PD_TEST_TMP=${PD_TEST_HOME}/tmp;TMPDIR=${tmp}"
    ENVIRONMENT_MODIFICATION "DISPLAY=unset:"
    FIXTURES_REQUIRED pd_testenv)
endfunction()

# The folders the build writes that no test may change: the program folder,
# and those a component adds to this property (the example site).
set_property(GLOBAL APPEND PROPERTY PD_GUARDED_FOLDERS ${PD_BIN_DIR})

# The test that makes the folders of the test environment; added once every
# test is known. Around every ctest run, pd_build_record keeps the state of the
# guarded folders before the first test and pd_build_untouched fails after the
# last one when a test changed them. The state is the run's own: a run without
# pd_build_record (pd_build_untouched alone, or rerun) compares nothing and
# reports the test skipped.
function(pd_add_testenv_test)
  get_property(dirs GLOBAL PROPERTY PD_TEST_TMP_DIRS)
  set(list_file ${CMAKE_BINARY_DIR}/CMakeFiles/pd_testenv_folders.txt)
  list(JOIN dirs "\n" text)
  file(WRITE ${list_file} "${text}\n")
  add_test(NAME pd_testenv
           COMMAND ${CMAKE_COMMAND} -DHOME=${PD_TEST_HOME} -DFOLDERS=${list_file}
                   -P ${PD_TESTING_DIR}/MakeTestEnv.cmake)
  set_tests_properties(pd_testenv PROPERTIES FIXTURES_SETUP pd_testenv)
  # Test programs that cannot make their scratch folder, or whose files are
  # cut short, end by failing, never by a signal or the time limit: one of
  # each shared fixture (the journal's takes long with files cut short).
  set(programs)
  set(cut)
  foreach(t kaldorin_ProjRounds_test example_project_test example_import_test example_diagram_windows_test
            kaldorin_QuorvantisOutputMapForm_test kaldorin_QuorvantisUtils_test ostra_test batchrunner_test
            dbf_journal_test)
    if(TARGET ${t})
      list(APPEND programs $<TARGET_FILE:${t}>)
      if(NOT t STREQUAL "dbf_journal_test")
        list(APPEND cut $<TARGET_FILE:${t}>)
      endif()
    endif()
  endforeach()
  if(programs)
    list(JOIN programs "|" programs)
    list(JOIN cut "|" cut)
    add_test(NAME pd_tests_fail_cleanly
             COMMAND ${CMAKE_COMMAND} "-DPROGRAMS=${programs}" "-DCUT_PROGRAMS=${cut}"
                     -P ${PD_TESTING_DIR}/TestsFailCleanly.cmake)
    pd_test_env(pd_tests_fail_cleanly)
  endif()
  if(TARGET pd_build_guard)
    get_property(guarded GLOBAL PROPERTY PD_GUARDED_FOLDERS)
    set(state ${PD_TEST_HOME}/build-folders.state)
    add_test(NAME pd_build_record COMMAND pd_build_guard record ${state} ${guarded})
    set_tests_properties(pd_build_record PROPERTIES FIXTURES_SETUP pd_testenv)
    add_test(NAME pd_build_untouched COMMAND pd_build_guard compare ${state} ${guarded})
    set_tests_properties(pd_build_untouched PROPERTIES FIXTURES_CLEANUP pd_testenv
                         SKIP_RETURN_CODE ${PD_TEST_SKIP_CODE})
  endif()
endfunction()
set(PD_TESTING_DIR ${CMAKE_CURRENT_LIST_DIR})
if(PD_TESTS)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL pd_add_testenv_test)
endif()

# pd_add_gtest(<name> SOURCES ... LIBS ...): one test executable, one ctest entry.
# LIBS names the main: GTest::gtest_main for plain tests (our own main takes its
# place: the same, with the exit code of skipped tests), pd_qt_test_main for Qt ones.
# Every test links the shared test support (platform/testsupport: Scratch.h).
function(pd_add_gtest name)
  if(NOT PD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(TARGET pd_gtest_main)
    list(TRANSFORM T_LIBS REPLACE "^GTest::gtest_main$" pd_gtest_main)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock
    $<TARGET_NAME_IF_EXISTS:pd_testsupport>)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PD_TEST_OUTPUT_DIR})
  pd_test_target(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE ${PD_TEST_SKIP_CODE})
  pd_test_env(${name})
endfunction()

# pd_add_benchmark(<name> SOURCES ... LIBS ...): built, never registered with ctest.
function(pd_add_benchmark name)
  if(NOT PD_BENCHMARKS OR NOT benchmark_FOUND)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# pd_add_fuzz(<name> SOURCES ... LIBS ... CORPUS <folder>): a fuzz target, an
# LLVMFuzzerTestOneInput over outside bytes. Every build replays its corpus in
# the ctest test <name>_replay (no fuzzer needed); a build with PD_FUZZ (clang,
# see fuzz/run.sh) makes the libFuzzer program build/fuzz/<name> instead.
function(pd_add_fuzz name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(PD_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  elseif(PD_TESTS)
    add_executable(${name}_replay ${F_SOURCES})
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS} pd_fuzz_replay)
    set_target_properties(${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PD_TEST_OUTPUT_DIR})
    pd_test_target(${name}_replay)
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${F_CORPUS})
    pd_test_env(${name}_replay)
  endif()
endfunction()
