# Strict warnings for our own targets only (not for third-party headers).
function(varnisto_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wcast-qual
    -Wnon-virtual-dtor -Woverloaded-virtual -Werror=return-type)
  if(VARNISTO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# varnisto_add_test(NAME name SOURCES a.cpp ... [LIBS ...] [QT] [GTEST])
# QT: a Qt Test program, run offscreen. GTEST (default): GoogleTest with gtest_main,
# each test case registered with CTest.
function(varnisto_add_test)
  cmake_parse_arguments(T "QT;GTEST" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  varnisto_warnings(${T_NAME})
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support ${PROJECT_SOURCE_DIR}/src)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(_env "VARNISTO_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures"
           "VARNISTO_CLI=$<TARGET_FILE:varnisto-cli>")
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE varnisto_ui varnisto_test_support Qt6::Test ${T_LIBS})
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    # On a desktop-sized screen: the windows keep their own sizes where a screen holds them.
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/support/screens/desktop.json;${_env}")
  else()
    target_link_libraries(${T_NAME} PRIVATE varnisto_core varnisto_test_support GTest::gtest_main GTest::gmock ${T_LIBS})
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${T_TIMEOUT})
    # gtest_discover_tests splits its properties at every ";", so an ENVIRONMENT of two
    # entries would keep only the first: set it on the discovered tests afterwards.
    set(_env_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_environment.cmake)
    file(GENERATE OUTPUT ${_env_file} CONTENT
      "if(${T_NAME}_TESTS)\n  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES ENVIRONMENT \"${_env}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_env_file})
  endif()
endfunction()

# Keeps the sources of list `var` that belong to this platform: a foo_win.cpp replaces foo.cpp
# on Windows and is left out elsewhere.
function(varnisto_platform_sources var)
  set(_kept)
  foreach(_f ${${var}})
    get_filename_component(_abs ${_f} ABSOLUTE)
    if(_f MATCHES "_win\\.cpp$")
      if(WIN32)
        list(APPEND _kept ${_f})
      endif()
    else()
      string(REGEX REPLACE "\\.cpp$" "_win.cpp" _win ${_abs})
      if(NOT (WIN32 AND EXISTS ${_win}))
        list(APPEND _kept ${_f})
      endif()
    endif()
  endforeach()
  set(${var} ${_kept} PARENT_SCOPE)
endfunction()

# Library and program sources are listed by hand, not globbed: after a re-glob CMake 3.25 with
# Ninja does not run automoc again (its stamp depends on CMakeLists.txt, not on the glob), so a
# new Q_OBJECT header got no moc code and the link failed, unless scripts/build deleted the
# stamps, which a plain `cmake --build` or an IDE does not. Editing a list re-runs automoc.
# Headers are listed only where automoc runs (src/ui, tests/ui/support): it reads the list.
#
# varnisto_require_listed(<target>... PATTERNS <glob>...): fails the configure step, naming
# the files, when a file under this folder that matches a pattern is in none of the targets.
# The glob re-checks at every build, so a file added by hand or by a merge is named at once
# instead of being left out of the build.
function(varnisto_require_listed)
  cmake_parse_arguments(R "" "" "PATTERNS" ${ARGN})
  set(_listed "")
  foreach(_t ${R_UNPARSED_ARGUMENTS})
    get_target_property(_srcs ${_t} SOURCES)
    get_target_property(_dir ${_t} SOURCE_DIR)
    foreach(_s ${_srcs})
      get_filename_component(_abs ${_s} ABSOLUTE BASE_DIR ${_dir})
      list(APPEND _listed ${_abs})
    endforeach()
  endforeach()
  set(_globs "")
  foreach(_p ${R_PATTERNS})
    list(APPEND _globs ${CMAKE_CURRENT_SOURCE_DIR}/${_p})
  endforeach()
  file(GLOB_RECURSE _present CONFIGURE_DEPENDS ${_globs})
  varnisto_platform_sources(_present)  # the other platform's files are listed but not built
  set(_missing "")
  foreach(_f ${_present})
    if(NOT _f IN_LIST _listed)
      file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_f})
      list(APPEND _missing ${_rel})
    endif()
  endforeach()
  if(_missing)
    list(JOIN _missing "\n  " _names)
    file(RELATIVE_PATH _here ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_FILE})
    message(FATAL_ERROR "Not in any source list of ${_here}:\n  ${_names}")
  endif()
endfunction()
