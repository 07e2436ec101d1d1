# Shared build pieces: one compiled copy of the JUCE modules for tests, tools and
# benchmarks, the header-only view of it that our libraries compile against (so the
# plug-in can link the same libraries with its own module copy), warnings, tests.

set(CORVELLE_JUCE_MODULES
  juce::juce_core juce::juce_events juce::juce_data_structures
  juce::juce_audio_basics juce::juce_audio_formats juce::juce_audio_processors
  juce::juce_dsp juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra
  juce::juce_cryptography)

# Every target that compiles JUCE modules (the shared copy, the plug-in, the host
# test) uses these, so objects built against either copy agree.
set(CORVELLE_JUCE_DEFINITIONS
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=1
  JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
  JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_USE_FLAC=1
  JUCE_USE_OGGVORBIS=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# Include folder and definitions of the modules, without their sources.
add_library(corvelle_juce_api INTERFACE)
target_include_directories(corvelle_juce_api SYSTEM INTERFACE "${JUCE_MODULES_DIR}")
target_compile_definitions(corvelle_juce_api INTERFACE ${CORVELLE_JUCE_DEFINITIONS})
foreach(module IN LISTS CORVELLE_JUCE_MODULES)
  target_compile_definitions(corvelle_juce_api INTERFACE
    $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()
target_compile_features(corvelle_juce_api INTERFACE cxx_std_17)

add_library(corvelle_juce STATIC)
target_link_libraries(corvelle_juce
  PRIVATE ${CORVELLE_JUCE_MODULES}
  PUBLIC corvelle_juce_api juce::juce_recommended_config_flags
         # JUCE's own app targets link the image codecs it uses from the system.
         juce::pkgconfig_JUCE_IMG_LINUX_DEPS
         PkgConfig::CURL PkgConfig::CODECS Threads::Threads)
set_target_properties(corvelle_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)

function(corvelle_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra
    $<$<BOOL:${CORVELLE_WERROR}>:-Werror>)
endfunction()

# A static library of our own sources over the JUCE API. The caller adds sources
# and further links. The JUCE objects come from corvelle_juce, linked after the
# library wherever it is used, unless the program being linked compiles its own
# module copy (the plug-in, the VST3 host test): such a target sets the property
# CORVELLE_OWN_JUCE.
function(corvelle_add_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name}
    PUBLIC corvelle_juce_api
    INTERFACE $<$<NOT:$<BOOL:$<TARGET_PROPERTY:CORVELLE_OWN_JUCE>>>:corvelle_juce>)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  corvelle_warnings(${name})
endfunction()

set(CORVELLE_DRUMKITS_DIR "/usr/share/hydrogen/data/drumkits" CACHE PATH
  "Folder of the real drum recordings used by tests")

# corvelle_add_test(<name> SOURCES ... [LIBS ...] [OWN_MAIN] [LABELS ...] [TIMEOUT s])
# Builds a GoogleTest program linked to the shared JUCE copy and registers each
# of its tests with ctest. OWN_MAIN: the program brings its own main().
function(corvelle_add_test name)
  cmake_parse_arguments(T "OWN_MAIN" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} corvelle_juce GTest::gtest GTest::gmock)
  if(NOT T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    CORVELLE_DRUMKITS_DIR="${CORVELLE_DRUMKITS_DIR}"
    CORVELLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    CORVELLE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  corvelle_warnings(${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
endfunction()
