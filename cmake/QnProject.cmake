# Project-wide helpers: the two shared libraries take their sources folder by folder
# (listed, never globbed), and each src folder with tests has its GoogleTest tests in
# tests/<folder>/ (qn_add_test: one named after the folder, some folders more).

find_program(QN_MOLD mold)
if(QN_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

set(QN_STRICT_DEFINES
    QT_RESTRICTED_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_USE_QSTRINGBUILDER
    QT_NO_FOREACH
    QT_NO_KEYWORDS)

include(${CMAKE_CURRENT_LIST_DIR}/QnModules.cmake)
set(QN_SRC_ROOT ${PROJECT_SOURCE_DIR}/src)
qn_find_ui_header_dirs(QN_UI_HEADER_DIRS)
if(NOT QN_UI_HEADER_DIRS)
  list(JOIN QN_UI_QT_MODULES ", " _qn_modules)
  message(WARNING "No header folder of Qt ${_qn_modules} found: qn_core folders are checked "
                  "only for <QtWidgets/...>-style and qn_ui folder includes")
endif()

# A machine that only builds and tests (CI) has no use for debug information,
# which costs the libraries about a third of their compile time.
option(QN_DEBUG_INFO "Debug information in the libraries of an optimised build" ON)

# A build that only runs the tests (CI) leaves the libraries unoptimised: -O0
# compiles a batch in about two thirds of the time of -O1 (code generation is
# most of it); the tests then take about a quarter longer, less than the build saves.
option(QN_LIGHT_OPTIMISATION "Libraries unoptimised (-O0) instead of the build type's level" OFF)

# CI compiles the two libraries and the test executables in batches of sources
# (one translation unit per batch): about half their compile time. File-local
# names must then be unique across a library or test executable, as a batch
# shares one anonymous namespace. Each batch pays for loading the precompiled header
# and for its own copy of every template it uses: batches of 48 sources take about a
# sixth fewer CPU seconds than batches of 24 (the libraries) or 16 (the tests), while
# still giving two cores several batches at a time.
option(QN_UNITY_BUILD "Compile the libraries' and tests' sources in batches" OFF)
set(QN_UNITY_BATCH_SIZE 48 CACHE STRING "Sources per batch of a batched build")
set(QN_TEST_UNITY_BATCH_SIZE 48 CACHE STRING "Test sources per batch of a batched build")

# qn_batches(<target> <size>): the target's sources in batches of about <size> when
# QN_UNITY_BUILD is on, evened out once all its sources are known (the end of the
# configure): none of them a small remainder that pays a whole batch's start (the
# precompiled header, its own copies of the templates) for a few sources.
function(qn_batches target size)
  if(QN_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
    # A deferred call's arguments are read when it runs: the values go in now.
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL qn_even_batches [[${target}]] ${size})")
  endif()
endfunction()

function(qn_even_batches target size)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  # The whole number of batches nearest to count / size, at least one.
  math(EXPR batches "(2 * ${count} + ${size}) / (2 * ${size})")
  if(batches GREATER 1)
    math(EXPR even "(${count} + ${batches} - 1) / ${batches}")
    set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${even})
  endif()
endfunction()

# Test sources in batches when QN_UNITY_BUILD is on.
function(qn_test_batches target)
  qn_batches(${target} ${QN_TEST_UNITY_BATCH_SIZE})
endfunction()

function(qn_target_defaults target)
  target_compile_definitions(${target} PRIVATE ${QN_STRICT_DEFINES})
  # Named arguments (designated initialisers) leave the fields they do not name at their defaults.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Winvalid-pch -Wno-missing-field-initializers)
  if(QN_UNITY_BUILD)
    # A batch includes its sources, so GCC takes their anonymous namespaces for a header's.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    # A batch's heap grows to a few GB: GCC's collector, set to run at every growth of a
    # few tens of percent, sweeps it many times over. Run seldom, it takes 2% fewer CPU
    # seconds alone and 5 to 16% beside other compiles, for a quarter more memory per compile.
    target_compile_options(${target} PRIVATE --param=ggc-min-expand=1000 --param=ggc-min-heapsize=4194304)
  endif()
  if(NOT QN_DEBUG_INFO)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-g0>)
  endif()
  if(QN_LIGHT_OPTIMISATION)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0>)
  endif()
endfunction()

# Test code is glue around the libraries: unoptimised and without debug
# information it compiles in about a quarter of the time of -O2 (a Debug build
# keeps its flags); the tests' run time is the libraries'. A build with debug
# information (QN_DEBUG_INFO) gives it to the tests too, to step through them.
function(qn_test_flags target)
  qn_target_defaults(${target})
  if(QN_DEBUG_INFO)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0>)
  else()
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0;-g0>)
  endif()
endfunction()

# qn_own_moc(<target>): the target's moc runs over the project's include folder only
# (cmake/moc-own-includes.in), and beside the compiles of the libraries it links rather
# than after them.
function(qn_own_moc target)
  set(wrapper ${PROJECT_BINARY_DIR}/moc-own-includes)
  get_target_property(QN_REAL_MOC Qt6::moc LOCATION)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/moc-own-includes.in ${wrapper} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper} AUTOGEN_ORIGIN_DEPENDS OFF)
endfunction()

# qn_test_executable(<target> [NEEDS_GUI]): a test executable on the tests' entry and
# precompiled header; NEEDS_GUI links the widget library and starts a widget application.
function(qn_test_executable target)
  cmake_parse_arguments(ARG "NEEDS_GUI" "" "" ${ARGN})
  add_executable(${target})
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  qn_test_flags(${target})
  qn_test_batches(${target})
  # The entries bring the tests' usage requirements (qn_test_usage), the widget one the widgets too.
  if(ARG_NEEDS_GUI)
    target_link_libraries(${target} PRIVATE qn_test_main_gui)
    target_precompile_headers(${target} REUSE_FROM qn_test_pch_gui)
  else()
    target_link_libraries(${target} PRIVATE qn_test_main)
    target_precompile_headers(${target} REUSE_FROM qn_test_pch)
  endif()
endfunction()

# qn_add_test(<name> SOURCES <files...> [NEEDS_GUI] [MOC] [OWN_EXECUTABLE] [COST <seconds>]
#             [LIBRARIES <libraries...>] [DEPENDS <targets...>] [DEFINITIONS <definitions...>])
# One ctest test, <name>, running the cases of its sources. Their executable is the one
# of their kind, test_nogui or test_gui (NEEDS_GUI: it links the widget library and runs
# on the offscreen platform), which the test runs with --sources=<its sources>: the tests
# of a kind share their batches, each batch loading the precompiled header and copying
# the templates it uses once.
# OWN_EXECUTABLE (test_<name>) is for a test that walks every registered form, which
# must not meet the forms other tests register. MOC runs moc over the executable,
# for Q_OBJECT classes of the tests (without them, an executable's moc step and its
# empty mocs_compilation.cpp cost some 6 CPU seconds for nothing). LIBRARIES, DEPENDS and
# DEFINITIONS go to the executable. COST, about its seconds, lets ctest start the longest
# tests first: a fresh build has no times of its own, and a long one started last ran
# alone for its last minute.
function(qn_add_test name)
  cmake_parse_arguments(ARG "NEEDS_GUI;MOC;OWN_EXECUTABLE" "COST" "SOURCES;LIBRARIES;DEPENDS;DEFINITIONS" ${ARGN})
  set(gui)
  if(ARG_NEEDS_GUI)
    set(gui NEEDS_GUI)
  endif()
  if(ARG_OWN_EXECUTABLE)
    string(REPLACE "/" "_" target "test_${name}")
    qn_test_executable(${target} ${gui})
  elseif(ARG_NEEDS_GUI)
    set(target test_gui)
  else()
    set(target test_nogui)
  endif()
  set(sources)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(path ${source} ABSOLUTE)
    target_sources(${target} PRIVATE ${path})
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR}/tests ${path})
    list(APPEND sources ${path})
  endforeach()
  if(ARG_MOC)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    qn_own_moc(${target})
  endif()
  if(ARG_LIBRARIES)
    target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES})
  endif()
  if(ARG_DEPENDS)
    add_dependencies(${target} ${ARG_DEPENDS})
  endif()
  if(ARG_DEFINITIONS)
    target_compile_definitions(${target} PRIVATE ${ARG_DEFINITIONS})
  endif()
  set_property(TARGET ${target} APPEND PROPERTY QN_TEST_SOURCES ${sources})
  list(JOIN sources "," joined)
  add_test(NAME ${name} COMMAND ${target} --sources=${joined})
  set(env "QN_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(ARG_NEEDS_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  if(ARG_COST)
    set_tests_properties(${name} PROPERTIES COST ${ARG_COST})
  endif()
endfunction()

# qn_check_test_sources(<target>): a ctest test that fails on a case of the executable
# whose source no test names (its cases would run under no ctest test).
function(qn_check_test_sources target)
  get_target_property(sources ${target} QN_TEST_SOURCES)
  list(REMOVE_DUPLICATES sources)
  list(JOIN sources "," joined)
  add_test(NAME ${target}/sources COMMAND ${target} --unclaimed=${joined})
endfunction()

# qn_soname(<var> <library files>): the soname a link against the first file
# would record, for a library the program opens on first use instead (dlopen).
function(qn_soname var files)
  list(GET files 0 file)
  execute_process(COMMAND objdump -p "${file}" OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
  if(failed OR NOT dump MATCHES "SONAME +([^ \n]+)")
    message(FATAL_ERROR "No soname in ${file}")
  endif()
  set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
