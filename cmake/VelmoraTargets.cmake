# Shared compile settings and helpers for all targets.

set(VELMORA_WARNINGS -Wall -Wextra -Wshadow -Wsuggest-override)
set(VELMORA_DEFINES QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING QT_NO_KEYWORDS
    QT_NO_CAST_TO_ASCII QT_USE_QSTRINGBUILDER)

# A precompiled header costs a few hundred megabytes per target (more with debug information and
# the sanitizers): targets that include the same Qt modules share one, built by a target of its own.
# velmora_shared_pch(NAME HEADERS <headers...> LINKS <libs...>)
function(velmora_shared_pch name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LINKS" ${ARGN})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Compiles the shared precompiled header and nothing else.\n")
  endif()
  add_library(${name} OBJECT ${source})
  target_compile_options(${name} PRIVATE ${VELMORA_WARNINGS})
  target_compile_definitions(${name} PRIVATE ${VELMORA_DEFINES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# velmora_library(NAME <sources...> LINKS <libs...> [PCH <headers...> | PCH_FROM <target>])
function(velmora_library name)
  cmake_parse_arguments(ARG "" "PCH_FROM" "SOURCES;LINKS;PCH" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${VELMORA_WARNINGS})
  target_compile_definitions(${name} PUBLIC ${VELMORA_DEFINES})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  if(ARG_PCH)
    target_precompile_headers(${name} PRIVATE ${ARG_PCH})
  elseif(ARG_PCH_FROM)
    target_precompile_headers(${name} REUSE_FROM ${ARG_PCH_FROM})
  endif()
endfunction()

# add_app_test(NAME [GUI] SOURCES <files...> LINKS <libs...>)
# One binary per feature folder; GUI tests run on the offscreen platform.
function(add_app_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VELMORA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} velmora_testsupport)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Test sources are a large share of a clean build: every test binary uses the one precompiled
  # header of tests/support.
  target_precompile_headers(${name} REUSE_FROM velmora_test_pch)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_MODE PRE_TEST)
endfunction()
