# How folders become targets. Sources are found by folder, so a new file needs no build change.

# korvamel_precompile(NAME HEADER...): a precompiled header that other targets reuse.
function(korvamel_precompile name)
    file(CONFIGURE OUTPUT ${name}.cpp CONTENT "")
    add_library(${name} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
    target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()

set(KORVAMEL_COMMON_HEADERS
    <algorithm> <array> <chrono> <cmath> <coroutine> <cstdint> <deque> <filesystem> <functional> <map>
    <memory> <optional> <set> <span> <stdexcept> <string> <string_view> <unordered_map> <unordered_set>
    <variant> <vector> <fmt/format.h> <glm/glm.hpp> <glm/gtc/quaternion.hpp>)
korvamel_precompile(pch ${KORVAMEL_COMMON_HEADERS})
korvamel_precompile(pch_tests ${KORVAMEL_COMMON_HEADERS} <gmock/gmock.h> <gtest/gtest.h>)
# A precompiled header must see the same definitions as the files that reuse it.
target_link_libraries(pch PRIVATE dep::fmt)
target_link_libraries(pch_tests PRIVATE dep::fmt dep::gtest)

# korvamel_library(NAME PCH SOURCE...): a static library, which may have no sources.
function(korvamel_library name pch)
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/empty.cpp CONTENT "")
    if(NOT ARGN)
        set(ARGN ${PROJECT_BINARY_DIR}/empty.cpp)
    endif()
    add_library(${name} STATIC ${ARGN})
    target_precompile_headers(${name} REUSE_FROM ${pch})
endfunction()

# korvamel_layer(FOLDER [ON LAYER...] [USES LIBRARY...]): the library of one folder under src/.
# "engine/core" becomes the target engine_core. A main.cpp belongs to its program, not to the layer.
function(korvamel_layer folder)
    cmake_parse_arguments(layer "" "" "ON;USES" ${ARGN})
    string(REPLACE "/" "_" name ${folder})
    string(REPLACE "/" "_" lower "${layer_ON}")
    list(TRANSFORM layer_USES PREPEND dep::)

    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    korvamel_library(${name} pch ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${lower} PRIVATE ${layer_USES})

    set_target_properties(${name} PROPERTIES LOWER_LAYERS "${lower}" USED_LIBRARIES "${layer_USES}")
    set_property(GLOBAL APPEND PROPERTY KORVAMEL_LAYERS ${folder})
endfunction()

# korvamel_program(NAME FOLDER LIBRARY...): a program from the sources in a folder that no layer has.
function(korvamel_program name pattern)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${pattern})
    if(sources)
        add_executable(${name} ${sources})
        target_precompile_headers(${name} REUSE_FROM pch)
        target_link_libraries(${name} PRIVATE ${ARGN})
    endif()
endfunction()
