# Helpers so that each subsystem folder is picked up without editing CMake for every file.

# sg_library(NAME name DIR dir [EXCLUDE file...] [DEPS target...] [RESOURCE_DIR dir RESOURCE_PREFIX p])
# Builds every .cpp/.h of DIR (one subsystem folder) into a static library. Its headers are
# included as "<folder>/Header.h"; the library exports only its own folder for that (through
# a link in the build tree), so code sees the folders of the libraries it links and no
# others: an include of a layer above does not build.
function(sg_library)
  cmake_parse_arguments(A "" "NAME;DIR;RESOURCE_DIR;RESOURCE_PREFIX" "EXCLUDE;DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.h)
  foreach(ex ${A_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "/${ex}$")
  endforeach()
  get_filename_component(folder ${A_DIR} NAME)
  set(layer ${CMAKE_BINARY_DIR}/layers/${A_NAME})
  file(MAKE_DIRECTORY ${layer})
  file(CREATE_LINK ${A_DIR} ${layer}/${folder} SYMBOLIC)
  add_library(${A_NAME} STATIC ${srcs})
  target_include_directories(${A_NAME} PUBLIC ${layer})
  target_link_libraries(${A_NAME} PUBLIC ${A_DEPS})
  if(A_RESOURCE_DIR)
    file(GLOB_RECURSE res CONFIGURE_DEPENDS ${A_RESOURCE_DIR}/*)
    list(FILTER res EXCLUDE REGEX "(README|\\.md)$")
    if(res)
      qt_add_resources(${A_NAME} "${A_NAME}_resources" PREFIX "${A_RESOURCE_PREFIX}"
        BASE ${A_RESOURCE_DIR} FILES ${res})
    endif()
  endif()
endfunction()

# sg_test_env(name) : the environment of CTest test `name`: a private home, config and
# runtime folder, so tests never touch the developer's own settings, the offscreen Qt
# platform, SONAGROVE_SOURCE_DIR and SONAGROVE_BINARY_DIR, and the ThreadSanitizer
# suppressions. It sets ENVIRONMENT, so a test adds to it with ENVIRONMENT_MODIFICATION.
function(sg_test_env name)
  set(home ${CMAKE_BINARY_DIR}/testhome/${name})
  file(MAKE_DIRECTORY ${home}/config ${home}/runtime)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${home}/config;XDG_RUNTIME_DIR=${home}/runtime;SONAGROVE_SOURCE_DIR=${PROJECT_SOURCE_DIR};SONAGROVE_BINARY_DIR=${CMAKE_BINARY_DIR};TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp")
endfunction()

# sg_gtest(NAME n SOURCES ... LIBS ... [TIMEOUT s]) : a GoogleTest executable n (on gtest_main),
# run as CTest test n in sg_test_env; TIMEOUT in seconds. Names follow
# <folder>_<what>_test (<folder>_test for a folder's only test). Sources include from src/
# and from tests/ ("support/..."); a header still needs its library in LIBS to link.
function(sg_gtest)
  cmake_parse_arguments(A "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${A_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${A_NAME} COMMAND ${A_NAME})
  sg_test_env(${A_NAME})
  if(A_TIMEOUT)
    set_tests_properties(${A_NAME} PROPERTIES TIMEOUT ${A_TIMEOUT})
  endif()
endfunction()

# sg_qtest(NAME n SOURCES ... LIBS ... [TIMEOUT s]) : as sg_gtest, for a Qt Test executable
# (QTEST_MAIN in the source), with Qt Test and Widgets linked.
function(sg_qtest)
  cmake_parse_arguments(A "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} Qt6::Test Qt6::Widgets Threads::Threads)
  target_include_directories(${A_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${A_NAME} COMMAND ${A_NAME})
  sg_test_env(${A_NAME})
  if(A_TIMEOUT)
    set_tests_properties(${A_NAME} PROPERTIES TIMEOUT ${A_TIMEOUT})
  endif()
endfunction()

# sg_wayland_test(NAME n PROGRAM p [TIMEOUT s]) : runs the Qt Test executable p once more as
# CTest test n, on the Wayland platform under a private headless compositor that the launcher
# wayland_run (tests/e2e) starts and stops; skipped where the compositor is not installed.
function(sg_wayland_test)
  cmake_parse_arguments(A "" "NAME;PROGRAM;TIMEOUT" "" ${ARGN})
  add_test(NAME ${A_NAME} COMMAND wayland_run $<TARGET_FILE:${A_PROGRAM}>)
  sg_test_env(${A_NAME})
  set_tests_properties(${A_NAME} PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED  \\]")
  if(A_TIMEOUT)
    set_tests_properties(${A_NAME} PROPERTIES TIMEOUT ${A_TIMEOUT})
  endif()
endfunction()
