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

# kestrava_caption_test(NAME SOURCES a.cpp LIBS lib1)
# A window test run from a folder beside the program folder's Skins, as the programs are,
# so that their buttons carry the icons they show.
function(kestrava_caption_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  kestrava_gtest(${name} SOURCES ${T_SOURCES} LIBS ${T_LIBS})
  set(dir ${CMAKE_BINARY_DIR}/tests/captions)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
  if(NOT TARGET caption_test_folder)
    add_custom_target(caption_test_folder
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${CMAKE_COMMAND} -E create_symlink ${KESTRAVA_PROGRAM_DIR}/Skins ${dir}/Skins)
    add_dependencies(caption_test_folder program_folder_data)
  endif()
  add_dependencies(${name} caption_test_folder)
endfunction()
