# Shared helpers for the project's targets.

find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)

# Adds the subfolders of the calling folder that hold a CMakeLists.txt, so that a new
# module or test folder is picked up without touching its parent.
function(kestrava_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# kestrava_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [ENV VAR=value ...])
# A GoogleTest executable under build/tests, registered with ctest test by test.
function(kestrava_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    KESTRAVA_PROGRAM_DIR="${KESTRAVA_PROGRAM_DIR}"
    KESTRAVA_TEST_TMP="${CMAKE_BINARY_DIR}/test-tmp")
  set(env QT_QPA_PLATFORM=offscreen ${T_ENV})
  # The list must reach the test property whole, not as separate PROPERTIES arguments.
  string(REPLACE ";" "\\;" env "${env}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()

# kestrava_window_test(NAME SOURCES ... LIBS ... [ENV ...])
# A kestrava_gtest whose windows find their button images in a Skins folder beside the
# test program, as the programs do beside theirs: build/tests links the program folder's.
function(kestrava_window_test name)
  kestrava_gtest(${name} ${ARGN})
  if(NOT TARGET test_skins_link)
    add_custom_target(test_skins_link
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tests
      COMMAND ${CMAKE_COMMAND} -E create_symlink ${KESTRAVA_PROGRAM_DIR}/Skins ${CMAKE_BINARY_DIR}/tests/Skins)
    add_dependencies(test_skins_link program_folder_data)
  endif()
  add_dependencies(${name} test_skins_link)
endfunction()
