# dravik_module(<target> [PARTS subfolders...] [DEPS libs...] [TEST_DEPS libs...])
#
# One library per folder: every *.cpp of the folder (and of the subfolders
# named as its PARTS) except the tests (*_test.cpp) and test helpers
# (*_testutil.cpp) goes into <target>.  The tests of the folder and its
# parts form one GoogleTest program, <target>_tests, registered with CTest
# case by case.  New files are picked up without editing any CMakeLists
# (CONFIGURE_DEPENDS).
function(dravik_module target)
  cmake_parse_arguments(M "" "" "PARTS;DEPS;TEST_DEPS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  set(all_cpp)
  set(headers)
  set(test_cpp)
  set(ui_files)
  foreach(part "." ${M_PARTS})
    set(d ${dir}/${part})
    file(GLOB part_cpp CONFIGURE_DEPENDS ${d}/*.cpp)
    file(GLOB part_h CONFIGURE_DEPENDS ${d}/*.h)
    file(GLOB part_test CONFIGURE_DEPENDS ${d}/*_test.cpp ${d}/*_testutil.cpp)
    file(GLOB part_ui CONFIGURE_DEPENDS ${d}/*.ui)
    list(APPEND all_cpp ${part_cpp})
    list(APPEND headers ${part_h})
    list(APPEND test_cpp ${part_test})
    list(APPEND ui_files ${part_ui})
  endforeach()
  set(lib_cpp ${all_cpp})
  if(test_cpp)
    list(REMOVE_ITEM lib_cpp ${test_cpp})
  endif()
  if(lib_cpp)
    add_library(${target} STATIC ${lib_cpp} ${headers} ${ui_files})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${M_DEPS})
    if(ui_files)
      set_target_properties(${target} PROPERTIES AUTOUIC ON)
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${M_DEPS})
  endif()
  if(DRAVIK_BUILD_TESTS AND test_cpp)
    add_executable(${target}_tests ${test_cpp})
    target_link_libraries(${target}_tests PRIVATE ${target} ${M_TEST_DEPS}
                          GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${target}_tests PRIVATE
      DRAVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      DRAVIK_TEST_DATA_DIR="${dir}/testdata"
      DRAVIK_ORACLE_PYTHON="/usr/bin/python3")
    # A parameterised case is named by its suite's name generator alone:
    # CMake would otherwise append the printed parameter, bytes of memory
    # for a struct, which change from build to build.
    # A sanitizer's build makes only some test programs (scripts/tsan.sh):
    # there each case is named after its program, for ctest to pick out.
    set(prefix "")
    if(DRAVIK_SANITIZE)
      set(prefix "${target}_tests/")
    endif()
    gtest_discover_tests(${target}_tests NO_PRETTY_VALUES TEST_PREFIX "${prefix}"
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
