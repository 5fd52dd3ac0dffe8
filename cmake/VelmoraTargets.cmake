# Shared compile settings and helpers for all targets.

set(VELMORA_WARNINGS -Wall -Wextra -Wshadow -Wsuggest-override)
set(VELMORA_DEFINES QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING QT_NO_KEYWORDS
    QT_NO_CAST_TO_ASCII QT_USE_QSTRINGBUILDER)

# velmora_library(NAME <sources...> LINKS <libs...> [PCH <headers...>])
function(velmora_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;PCH" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${VELMORA_WARNINGS})
  target_compile_definitions(${name} PUBLIC ${VELMORA_DEFINES})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  if(ARG_PCH)
    target_precompile_headers(${name} PRIVATE ${ARG_PCH})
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
  # Test sources are a large share of a clean build: precompile what nearly all include.
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <QString> <QVariant> <QVector> <QWidget>
                            <QApplication> <QTest> <QTemporaryDir>)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_MODE PRE_TEST)
endfunction()
