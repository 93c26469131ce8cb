# Helpers shared by every deliverable's CMakeLists.

# kvr_library(name [WHOLE] SOURCES ... [LINKS ...]): a core shared library in bin/.
# It builds with hidden visibility and exports what its headers mark KVR_EXPORT
# (shared/export.h); WHOLE, for a library all of whose headers are its
# interface, exports every declaration. Either way the static libraries it takes
# in and the standard library's templates it instantiates stay inside, and
# `<name>.exports` checks what it exports against cmake/exports/lib<name>.api.
function(kvr_library name)
  cmake_parse_arguments(A "WHOLE" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  target_link_libraries(${name} PUBLIC kvr_shared ${A_LINKS})
  if(NOT A_WHOLE)
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endif()
  set(exports ${CMAKE_SOURCE_DIR}/cmake/exports/library.map)
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,--version-script=${exports})
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${exports})
  add_test(NAME ${name}.exports COMMAND ${CMAKE_SOURCE_DIR}/tools/check-library-exports $<TARGET_FILE:${name}>
                                        ${CMAKE_SOURCE_DIR}/cmake/exports/lib${name}.api)
  set_tests_properties(${name}.exports PROPERTIES LABELS unit)
endfunction()

# kvr_static(name SOURCES ... [LINKS ...]): code built into several deliverables.
function(kvr_static name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC kvr_shared ${A_LINKS})
endfunction()

# kvr_plugin(name KIND devices|links|language|themes SUFFIX .dev SOURCES ... [LINKS ...]):
# an ELF shared object with the plug-in suffix in bin/<KIND>/, exporting only its C entry points.
function(kvr_plugin name)
  cmake_parse_arguments(A "" "KIND;SUFFIX" "SOURCES;LINKS" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  target_link_libraries(${name} PRIVATE kvr_shared ${A_LINKS})
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX "${A_SUFFIX}"
    LIBRARY_OUTPUT_DIRECTORY ${KVR_BIN_DIR}/${A_KIND}
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "$ORIGIN/..;$ORIGIN")
  # Static libraries built in (the link base, the pictures) keep their
  # symbols inside the module: a host loads several modules, and none may
  # resolve another's copy or lend its own to the host.
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
  # Template code the module instantiates from the standard library carries
  # default visibility; the version script of its kind leaves only the entry
  # points global, whatever the optimisation level emits.
  string(REGEX REPLACE "/.*" "" kind ${A_KIND})
  set(exports ${CMAKE_SOURCE_DIR}/cmake/exports/${kind}.map)
  target_link_options(${name} PRIVATE -Wl,--version-script=${exports})
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${exports})
  set_property(GLOBAL APPEND PROPERTY KVR_PLUGINS ${name})
  add_test(NAME ${name}.exports COMMAND ${CMAKE_SOURCE_DIR}/tools/check-plugin-exports $<TARGET_FILE:${name}>)
  set_tests_properties(${name}.exports PROPERTIES LABELS unit)
endfunction()

# Test programs build as unity builds (README, "Tests and the network"); off,
# each file compiles alone, which shows a file that leans on another's includes.
option(KVR_TEST_UNITY "Build each test program from merged translation units" ON)
# Most suites fit one batch whole; the largest split, so that two cores share
# them and no translation unit grows without bound as a suite grows.
set(KVR_TEST_UNITY_BATCH 24 CACHE STRING "Test files per unity translation unit (0: the whole suite)")

# Test programs build without warnings; tools/test.sh (and so CI) turns this
# on, so a warning in a test fails the build as it would hide a fault there.
option(KVR_TEST_WERROR "Treat warnings in test programs as errors" OFF)

# A tree can run only some tests (CI's plain tree runs those of
# tools/plain-tests.txt): KVR_TEST_LIST names a file of them, a CTest name or
# a suite a line. The deliverables they belong to build their test programs;
# every other test program still compiles, so its errors and warnings show,
# but only so far: no code is generated and nothing linked (tools/syntax-only).
set(KVR_TEST_LIST "" CACHE FILEPATH "File naming the tests this tree runs; empty: every test program is built")
set(KVR_TEST_RUN "")
if(KVR_TEST_LIST)
  # Read as tools/test.sh reads it: blank lines and comments skipped, a name
  # indented or not.
  file(STRINGS ${KVR_TEST_LIST} listed REGEX "^[ \t]*[^# \t]")
  foreach(name IN LISTS listed)
    string(STRIP "${name}" name)
    string(REGEX REPLACE "\\..*" "" name "${name}")
    list(APPEND KVR_TEST_RUN ${name})
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KVR_TEST_LIST})
endif()

# kvr_test(deliverable [EACH_TEST] SOURCES ... [LINKS ...] [LABELS unit|net|lan|gl|gui|slow ...]):
# the one test executable of a deliverable; CTest names begin with "<deliverable>.".
# CTest runs each gtest suite in a process of its own, its tests one after
# another: a short test's time goes mostly into starting its process (the
# toolkit, the X server, a sanitizer's runtime), several times its own. With
# EACH_TEST each test has a process of its own: for the tests of real
# programs, which start their programs themselves and take long enough that a
# failure is best retried alone.
# Tests labelled net run inside a private network namespace, lan ones on the
# switch of a LAN of namespaces made there (tools/netns-run --lan), gui ones on
# an Xvfb of their own (tools/xvfb-session; a suite labelled both runs it
# inside the namespace).
function(kvr_test deliverable)
  cmake_parse_arguments(A "EACH_TEST" "" "SOURCES;LINKS;LABELS" ${ARGN})
  if(NOT A_LABELS)
    set(A_LABELS unit)
  endif()
  # The tests of real programs: the only ones tools/test.sh runs a second
  # time after a failure.
  if(A_EACH_TEST)
    list(APPEND A_LABELS real)
  endif()
  set(exe ${deliverable}_tests)
  string(REPLACE "-" "_" exe ${exe})
  set(checked_only FALSE)
  if(KVR_TEST_LIST AND NOT deliverable IN_LIST KVR_TEST_RUN)
    set(checked_only TRUE)
    add_library(${exe} OBJECT ${A_SOURCES})
    set_target_properties(${exe} PROPERTIES CXX_COMPILER_LAUNCHER ${CMAKE_SOURCE_DIR}/tools/syntax-only)
  else()
    add_executable(${exe} ${A_SOURCES})
  endif()
  set_property(GLOBAL APPEND PROPERTY KVR_TEST_EXES ${exe})
  target_link_libraries(${exe} PRIVATE kvr_shared ${A_LINKS} GTest::gmock GTest::gtest_main rapidcheck_gtest Threads::Threads)
  target_compile_options(${exe} PRIVATE ${KVR_TEST_OPT})
  # The suite's files compile together, KVR_TEST_UNITY_BATCH to a translation
  # unit: the gtest, gmock and delegate templates they all use are then
  # instantiated once a batch rather than once a file. Names at file scope
  # must therefore be unique within the suite.
  set_target_properties(${exe} PROPERTIES UNITY_BUILD ${KVR_TEST_UNITY} UNITY_BUILD_BATCH_SIZE ${KVR_TEST_UNITY_BATCH})
  # Merged files count as included ones, for which GCC warns that a test
  # derives from a fixture in an unnamed namespace: here that is intended.
  target_compile_options(${exe} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  if(KVR_TEST_WERROR)
    target_compile_options(${exe} PRIVATE -Werror)
  endif()
  # Where fixtures and built plug-ins are, for tests that load them.
  target_compile_definitions(${exe} PRIVATE KVR_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KVR_BIN_DIR="${KVR_BIN_DIR}")
  if(checked_only)
    return()
  endif()
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set_target_properties(${exe} PROPERTIES BUILD_RPATH "${KVR_BIN_DIR};${KVR_BIN_DIR}/devices;${KVR_BIN_DIR}/links")
  set(wrapper "")
  if(KVR_SANITIZE)
    list(APPEND wrapper ${CMAKE_SOURCE_DIR}/tools/lsan-retry)
  endif()
  if("lan" IN_LIST A_LABELS)
    list(APPEND wrapper ${CMAKE_SOURCE_DIR}/tools/netns-run --lan)
  elseif("net" IN_LIST A_LABELS)
    list(APPEND wrapper ${CMAKE_SOURCE_DIR}/tools/netns-run)
  endif()
  # Inside the namespace as well, when both: Xvfb's sockets are local ones.
  if("gui" IN_LIST A_LABELS)
    list(APPEND wrapper ${CMAKE_SOURCE_DIR}/tools/xvfb-session)
  endif()
  if(wrapper)
    set_target_properties(${exe} PROPERTIES CROSSCOMPILING_EMULATOR "${wrapper}")
  endif()
  if(NOT A_EACH_TEST)
    set(suites_script ${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake)
    file(GENERATE OUTPUT ${suites_script} CONTENT
      "set(KVR_EXE \"$<TARGET_FILE:${exe}>\")
set(KVR_TARGET ${exe})
set(KVR_EMULATOR \"${wrapper}\")
set(KVR_PREFIX \"${deliverable}.\")
set(KVR_LABELS \"${A_LABELS}\")
set(KVR_LIST \"${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.txt\")
set(KVR_WORKDIR \"${CMAKE_CURRENT_BINARY_DIR}\")
include(\"${CMAKE_SOURCE_DIR}/cmake/kvr_test_suites.cmake\")
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${suites_script})
    return()
  endif()
  gtest_discover_tests(${exe}
    TEST_PREFIX "${deliverable}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
  # Discovery at test time loses the separators of a list property, so the
  # labels are set by a script that CTest runs after the discovered tests
  # are defined.
  set(labels_script ${CMAKE_CURRENT_BINARY_DIR}/${exe}_labels.cmake)
  file(WRITE ${labels_script}
    "foreach(t IN LISTS ${exe}_TESTS)\n  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${A_LABELS}\")\nendforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_script})
endfunction()

# kvr_fuzz(name SOURCES ... [LINKS ...]): a libFuzzer target, built only with KVR_FUZZ.
function(kvr_fuzz name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  if(NOT KVR_FUZZ)
    return()
  endif()
  add_executable(fuzz_${name} ${A_SOURCES})
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_${name} PRIVATE kvr_shared ${A_LINKS})
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# Tests load plug-ins from the program folder: building a test builds them all,
# so a focused build (--target) never runs against a stale or missing module.
function(kvr_tests_need_plugins)
  get_property(plugins GLOBAL PROPERTY KVR_PLUGINS)
  get_property(exes GLOBAL PROPERTY KVR_TEST_EXES)
  if(plugins)
    foreach(exe IN LISTS exes)
      add_dependencies(${exe} ${plugins})
    endforeach()
  endif()
  # Every test program with what it runs and loads, and no more: a sanitizer
  # tree has no use for the benchmarks and the picture tools.
  add_custom_target(kvr_test_programs)
  add_dependencies(kvr_test_programs ${exes} ${plugins})
endfunction()

# kvr_embed_xrc(target NAMESPACE ns NAME name FILES a.xrc ...): builds dialog
# resources into the target as the table `ns::name`, which the target
# declares itself (platform/wxdialogs/xrc_resources.h) and loads into its
# s_xrc_resources.
function(kvr_embed_xrc target)
  cmake_parse_arguments(A "" "NAMESPACE;NAME" "FILES" ${ARGN})
  set(script ${CMAKE_SOURCE_DIR}/platform/wxdialogs/embed_xrc.cmake)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}.cpp)
  list(SORT A_FILES)
  string(REPLACE ";" "|" inputs "${A_FILES}")
  add_custom_command(OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${source} -DINPUTS=${inputs} -DNAMESPACE=${A_NAMESPACE} -DNAME=${A_NAME}
            -P ${script}
    DEPENDS ${A_FILES} ${script}
    COMMENT "Embedding the dialog resources of ${target}" VERBATIM)
  target_sources(${target} PRIVATE ${source})
endfunction()
