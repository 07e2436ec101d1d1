# Puts DMSans-Regular.ttf and DMSans-Bold.ttf into <dest> from the pinned npm
# package. Files already there are kept, so only the first configure of a build
# folder needs the registry.
function(corvelle_fetch_fonts dest)
  set(regular "${dest}/DMSans-Regular.ttf")
  set(bold "${dest}/DMSans-Bold.ttf")
  if(EXISTS "${regular}" AND EXISTS "${bold}")
    return()
  endif()

  set(package "@expo-google-fonts/dm-sans@0.4.2")
  set(work "${dest}/npm")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")

  find_program(CORVELLE_NPM npm)
  if(NOT CORVELLE_NPM)
    message(FATAL_ERROR
      "The DM Sans fonts come from the npm package ${package}, but npm is not "
      "installed. Install npm (Debian package 'npm') or place DMSans-Regular.ttf "
      "and DMSans-Bold.ttf in ${dest}.")
  endif()

  message(STATUS "Fetching the DM Sans fonts (${package})")
  execute_process(
    COMMAND "${CORVELLE_NPM}" pack "${package}" --pack-destination "${work}"
    WORKING_DIRECTORY "${work}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    TIMEOUT 300)
  file(GLOB tarballs "${work}/*.tgz")
  list(LENGTH tarballs count)
  if(NOT result EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR
      "npm could not provide ${package} (exit ${result}):\n${errors}\n"
      "The plug-in embeds its fonts from that package; check the npm registry "
      "access, or place DMSans-Regular.ttf and DMSans-Bold.ttf in ${dest}.")
  endif()

  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar xzf "${tarballs}"
      package/400Regular/DMSans_400Regular.ttf package/700Bold/DMSans_700Bold.ttf
    WORKING_DIRECTORY "${work}"
    RESULT_VARIABLE result)
  set(from_regular "${work}/package/400Regular/DMSans_400Regular.ttf")
  set(from_bold "${work}/package/700Bold/DMSans_700Bold.ttf")
  if(NOT result EQUAL 0 OR NOT EXISTS "${from_regular}" OR NOT EXISTS "${from_bold}")
    message(FATAL_ERROR
      "The npm package ${package} did not hold 400Regular/DMSans_400Regular.ttf "
      "and 700Bold/DMSans_700Bold.ttf (see ${work}).")
  endif()

  # Copy under temporary names first so that an interrupted run never leaves
  # one font in place and the other missing.
  file(COPY_FILE "${from_regular}" "${regular}.part")
  file(COPY_FILE "${from_bold}" "${bold}.part")
  file(RENAME "${regular}.part" "${regular}")
  file(RENAME "${bold}.part" "${bold}")
  file(REMOVE_RECURSE "${work}")
endfunction()
