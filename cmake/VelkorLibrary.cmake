# How targets are declared, and which layers each one sees.
#
# Layers, lowest first: platform <- drive <- sim / engines <- lang <- ui (ui also has ui/tools).
# Sources include headers by their path from the source root ("drive/AtapiDevice.h"), but no
# target is given the source root itself. Each library gets an include root of its own in the
# build tree, include/<target>/, holding one link: its own folder, by the folder's path from the
# source root (include/velkor_drive/drive -> <source>/drive; a library declared in ui/tools gets
# include/velkor_ui_tools/ui/tools, so it does not see ui/). A target sees its own root plus the
# roots of the libraries it links (CMake passes them on with DEPS), and nothing else: a file in
# platform/ that includes "drive/X.h" does not build, and tests/layers checks that it stays so.
#
# A new library only names its folders and what it builds on; what it may see follows:
#   velkor_library(velkor_ui_tools DIRS . DEPS velkor_engines velkor_lang Qt6::Widgets)
# A target that is not declared with velkor_library (such as the ASPI library's objects) takes a
# layer's view with velkor_sees(<target> <scope> <library>...).

# velkor_include_root(<target> <scope>)
# Gives target the include root that shows the folder of the calling CMakeLists.txt.
function(velkor_include_root target scope)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} ${scope} ${root})
endfunction()

# velkor_sees(<target> <scope> <libraries...>)
# Lets target include the headers of the libraries' own folders without linking them.
function(velkor_sees target scope)
  foreach(library IN LISTS ARGN)
    target_include_directories(${target} ${scope}
      $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
endfunction()

# velkor_library(<target> DIRS <folders...> [DEPS <targets...>])
# Builds a static library from every .cpp in the folders (not their subfolders) but a
# program's main.cpp; a folder without sources yet gives an interface library so that
# dependants still link.
function(velkor_library target)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(FILTER found EXCLUDE REGEX "/main\\.cpp$")
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    velkor_include_root(${target} PUBLIC)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    velkor_include_root(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The environment of every test: no test sees the user's settings, home or display.
set(VELKOR_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
set(VELKOR_TEST_ENVIRONMENT
  QT_QPA_PLATFORM=offscreen
  HOME=${VELKOR_TEST_HOME}
  XDG_CONFIG_HOME=${VELKOR_TEST_HOME}/.config
  VELKOR_REGISTRY=${VELKOR_TEST_HOME}/registry
  TMPDIR=${VELKOR_TEST_HOME}/tmp)

# velkor_test(<name> DIRS <folders...> DEPS <targets...> [LABELS <labels...>] [TSAN <regex>])
# One GoogleTest executable per layer; every case becomes a CTest test with the environment above.
# Cases whose name ("Suite.Case") matches the TSAN regex also get the label tsan: scripts/test runs
# them in a ThreadSanitizer build (build-tsan, which builds only the tsan tests' targets, Qt
# windows included).
function(velkor_test name)
  cmake_parse_arguments(ARG "" "TSAN" "DIRS;DEPS;LABELS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Printed parameter values would go into the test names; a name with a bracket in it would be
  # left out of the list below and run without the environment.
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    TEST_LIST ${name}_TESTS)
  # gtest_discover_tests flattens list-valued properties (of an environment only the first
  # variable would be set), so labels and environment go on the discovered tests from a script
  # CTest reads after theirs.
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${script}
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
    "    LABELS \"${ARG_LABELS}\" ENVIRONMENT \"${VELKOR_TEST_ENVIRONMENT}\")\n"
    "endif()\n")
  if(ARG_TSAN)
    set(tsan_labels ${ARG_LABELS} tsan)
    file(APPEND ${script}
      "foreach(test IN LISTS ${name}_TESTS)\n"
      "  if(test MATCHES [==[${ARG_TSAN}]==])\n"
      "    set_tests_properties(\${test} PROPERTIES LABELS \"${tsan_labels}\")\n"
      "  endif()\n"
      "endforeach()\n")
  endif()
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
