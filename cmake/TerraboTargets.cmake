# The walls between the layers: every include checked against the table in
# README.md on every build, before any layer compiles (cmake/Walls.cmake).
add_custom_target(terrabo_walls ALL
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/Walls.cmake
  COMMENT "Checking every include against the layers"
  VERBATIM)

# Each layer is one static library made of the sources in its folder, so a new
# file joins its layer without touching the build.
function(terrabo_layer name)
  cmake_parse_arguments(L "" "" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(dir IN LISTS L_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    add_dependencies(${name} terrabo_walls)
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# One GoogleTest binary per folder under tests/unit (or a given folder).
function(terrabo_unit_test name dir)
  cmake_parse_arguments(T "" "LABEL" "DEPS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  # A cross build runs only the unit tests, under the emulator.
  if(CMAKE_CROSSCOMPILING AND NOT T_LABEL STREQUAL "unit")
    return()
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    TERRABO_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    TERRABO_RESOURCE_DIR="${TERRABO_RESOURCE_DIR}")
  gtest_discover_tests(${name} PROPERTIES LABELS ${T_LABEL} DISCOVERY_TIMEOUT 60)
endfunction()

# A program the build runs to make data (the model, the images, the icon, the
# index, the map glyphs). A cross build cannot run what it builds, so it takes
# the same program from a native build tree of the same sources instead:
# TERRABO_HOST_BUILD_DIR, the default preset's build/ unless told otherwise.
set(TERRABO_HOST_BUILD_DIR "" CACHE PATH "A native build whose generators a cross build runs")
function(terrabo_generator name)
  cmake_parse_arguments(G "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT CMAKE_CROSSCOMPILING)
    add_executable(${name} ${G_SOURCES})
    target_link_libraries(${name} PRIVATE ${G_LIBS})
    return()
  endif()
  file(RELATIVE_PATH folder ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  set(program ${TERRABO_HOST_BUILD_DIR}/${folder}/${name})
  # The program itself may be missing while nothing needs it (the index
  # copied with TERRABO_INDEX_FROM); the build names it if something does.
  if(NOT EXISTS ${TERRABO_HOST_BUILD_DIR}/CMakeCache.txt)
    message(FATAL_ERROR "A cross build runs ${name} from a native build: build the "
      "default preset first (scripts/build.sh) and set TERRABO_HOST_BUILD_DIR to its folder")
  endif()
  add_executable(${name} IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${program})
endfunction()

# The path by which a test starts a built program as a child. In a cross
# build the test itself runs under the emulator, but a child it execs would
# not, so the test gets a small script that starts the program under it.
function(terrabo_program_path out target)
  if(NOT CMAKE_CROSSCOMPILING OR NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(${out} "$<TARGET_FILE:${target}>" PARENT_SCOPE)
    return()
  endif()
  set(script ${CMAKE_BINARY_DIR}/emulated/${target})
  get_property(done GLOBAL PROPERTY terrabo_emulated_${target})
  if(NOT done)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "\" \"" emulator)
    file(GENERATE OUTPUT ${script}
      CONTENT "#!/bin/sh\nexec \"${emulator}\" \"$<TARGET_FILE:${target}>\" \"$@\"\n"
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                       WORLD_READ WORLD_EXECUTE)
    set_property(GLOBAL PROPERTY terrabo_emulated_${target} TRUE)
  endif()
  set(${out} ${script} PARENT_SCOPE)
endfunction()
