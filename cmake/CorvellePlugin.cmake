# The plug-in deliverables: one juce_add_plugin target whose formats follow the
# CORVELLE_FORMAT_* switches. On Linux only the VST3 is built; the macOS and
# Windows settings below take effect on those systems.

set(corvelle_formats)
if(CORVELLE_FORMAT_VST3)
  list(APPEND corvelle_formats VST3)
endif()
if(CORVELLE_FORMAT_AAX)
  if(CORVELLE_AAX_SDK_PATH)
    juce_set_aax_sdk_path("${CORVELLE_AAX_SDK_PATH}")
    list(APPEND corvelle_formats AAX)
  else()
    message(WARNING "CORVELLE_FORMAT_AAX is on but CORVELLE_AAX_SDK_PATH is empty: no AAX is built")
  endif()
endif()

if(NOT corvelle_formats)
  message(STATUS "No plug-in format switched on")
  return()
endif()

juce_add_plugin(GrovaneCorvelle
  PRODUCT_NAME "Grovane Corvelle Effect"
  COMPANY_NAME "Brennmark"
  BUNDLE_ID "com.brennmark.corvelle"
  PLUGIN_MANUFACTURER_CODE Brnm
  PLUGIN_CODE Kolg
  VERSION 1.0.0
  FORMATS ${corvelle_formats}
  IS_SYNTH FALSE
  NEEDS_MIDI_INPUT TRUE
  NEEDS_MIDI_OUTPUT FALSE
  IS_MIDI_EFFECT FALSE
  VST3_CATEGORIES Fx Dynamics Generator
  AAX_CATEGORY ePlugInCategory_Dynamics
  COPY_PLUGIN_AFTER_BUILD FALSE)

# The plug-in compiles its own copy of the modules; the same definitions as the
# shared copy keep it in agreement with our libraries' objects.
target_compile_definitions(GrovaneCorvelle PUBLIC ${CORVELLE_JUCE_DEFINITIONS})
set_target_properties(GrovaneCorvelle PROPERTIES CORVELLE_OWN_JUCE ON)
foreach(format IN LISTS corvelle_formats)
  set_target_properties(GrovaneCorvelle_${format} PROPERTIES CORVELLE_OWN_JUCE ON)
endforeach()

# Our libraries in the plug-in; a library added to the plug-in goes into this list.
set(CORVELLE_PLUGIN_LIBRARIES corvelle_editor corvelle_updater corvelle_kit corvelle_core corvelle_engine corvelle_analysis corvelle_layerfx corvelle_resources corvelle_notices)

# The window: the processors of the plug-in show the product's editor. The
# source goes into each deliverable itself: nothing refers to it by name, and a
# static archive would leave it out.
foreach(format IN LISTS corvelle_formats)
  target_sources(GrovaneCorvelle_${format} PRIVATE "${PROJECT_SOURCE_DIR}/editor/PluginEditor.cpp")
  target_link_libraries(GrovaneCorvelle_${format} PRIVATE corvelle_editor)
endforeach()
set_source_files_properties("${PROJECT_SOURCE_DIR}/editor/PluginEditor.cpp" PROPERTIES
  COMPILE_OPTIONS "-Wall;-Wextra;$<$<BOOL:${CORVELLE_WERROR}>:-Werror>")

# The VST3's entry point is ours (core/Vst3Entry.cpp): it hands out the framework's
# objects behind checks against hosts that break the VST3 rules. The framework's
# entry point keeps its code under another name, given where its wrapper compiles.
if(TARGET GrovaneCorvelle_VST3)
  target_sources(GrovaneCorvelle_VST3 PRIVATE "${PROJECT_SOURCE_DIR}/core/Vst3Entry.cpp")
  set_source_files_properties("${PROJECT_SOURCE_DIR}/core/Vst3Entry.cpp" PROPERTIES
    COMPILE_OPTIONS "-Wall;-Wextra;$<$<BOOL:${CORVELLE_WERROR}>:-Werror>")
  set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp" PROPERTIES
    COMPILE_DEFINITIONS "GetPluginFactory=corvelleFrameworkPluginFactory")
endif()

target_link_libraries(GrovaneCorvelle
  PRIVATE
    ${CORVELLE_PLUGIN_LIBRARIES}
    ${CORVELLE_JUCE_MODULES}
    PkgConfig::CURL
    PkgConfig::CODECS
  PUBLIC
    juce::juce_recommended_config_flags)

# The plug-in's module copy lives in the shared-code archive, which GNU ld scans
# before our libraries; a rescanned group resolves their uses of it. (The macOS
# and Windows linkers do not depend on the order.)
if(UNIX AND NOT APPLE)
  list(JOIN CORVELLE_PLUGIN_LIBRARIES "," corvelle_plugin_group)
  foreach(format IN LISTS corvelle_formats)
    target_link_libraries(GrovaneCorvelle_${format} PRIVATE
      "$<LINK_GROUP:RESCAN,GrovaneCorvelle,${corvelle_plugin_group}>")
    # Only the wrapper's entry points leave the library: our code must not bind to
    # another loaded plug-in's copy of the same names, nor that one to ours.
    target_link_options(GrovaneCorvelle_${format} PRIVATE "LINKER:--exclude-libs,ALL")
  endforeach()
endif()

if(APPLE)
  # One universal bundle for Intel and Apple silicon hosts.
  set_target_properties(GrovaneCorvelle PROPERTIES OSX_ARCHITECTURES "arm64;x86_64")
elseif(WIN32)
  # A static runtime, so the plug-in needs no runtime installer on the user's machine.
  set_property(TARGET GrovaneCorvelle PROPERTY MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
endif()
