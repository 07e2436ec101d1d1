# Build settings of the updater: the key that update lists must be signed with and
# the address of the update list. Checked here so a build can never ship without a
# usable trust anchor.

# Checks a public key given as 64 hexadecimal digits and sets out_var to its bytes
# written as a C++ initializer list ("0x81, 0xcb, ...").
function(corvelle_update_key_initializer hex out_var)
  string(STRIP "${hex}" key)
  string(TOLOWER "${key}" key)
  string(LENGTH "${key}" length)
  if(NOT length EQUAL 64 OR NOT key MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR
      "CORVELLE_UPDATE_PUBLIC_KEY must be the Ed25519 public key of the update "
      "lists as 64 hexadecimal digits; got \"${hex}\"")
  endif()
  if(key MATCHES "^0+$")
    message(FATAL_ERROR "CORVELLE_UPDATE_PUBLIC_KEY is all zero; set the real public key")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " bytes "${key}")
  string(REGEX REPLACE ", $" "" bytes "${bytes}")
  set(${out_var} "${bytes}" PARENT_SCOPE)
endfunction()

# Checks the update list's host and path.
function(corvelle_update_list_address host path)
  if(NOT host MATCHES "^[A-Za-z0-9.-]+$")
    message(FATAL_ERROR "CORVELLE_UPDATE_HOST must be a host name; got \"${host}\"")
  endif()
  if(NOT path MATCHES "^/[A-Za-z0-9._~/-]*$")
    message(FATAL_ERROR "CORVELLE_UPDATE_LIST_PATH must be an absolute path of plain characters; got \"${path}\"")
  endif()
endfunction()

# Checks the platform key and the maker's site address.
function(corvelle_update_platform_and_site key site)
  if(NOT key MATCHES "^[a-z0-9-]+$")
    message(FATAL_ERROR "CORVELLE_UPDATE_PLATFORM_KEY must be lower-case letters, digits and dashes; got \"${key}\"")
  endif()
  if(NOT site MATCHES "^https://[A-Za-z0-9.-]+(/[A-Za-z0-9._~/-]*)?$")
    message(FATAL_ERROR "CORVELLE_UPDATE_SITE_URL must be a plain https address; got \"${site}\"")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  return()  # only the checks above are wanted by scripts
endif()

set(CORVELLE_UPDATE_PUBLIC_KEY
  "81cb97fffe85fda2817ffcea5192ccb9bc152aa0cfbf2308562b336575a13d95"
  CACHE STRING "Ed25519 public key that update lists are signed with (64 hex digits)")
set(CORVELLE_UPDATE_HOST "downloads.brennmark.com"
  CACHE STRING "Host of the HTTPS endpoint that serves the update list")
set(CORVELLE_UPDATE_LIST_PATH "/updates/manifest.json"
  CACHE STRING "Path of the update list on that host")

corvelle_update_key_initializer("${CORVELLE_UPDATE_PUBLIC_KEY}" CORVELLE_UPDATE_KEY_BYTES)
corvelle_update_list_address("${CORVELLE_UPDATE_HOST}" "${CORVELLE_UPDATE_LIST_PATH}")
string(TOLOWER "${CORVELLE_UPDATE_HOST}" CORVELLE_UPDATE_HOST_LOWER)
set(CORVELLE_UPDATE_LIST_URL "https://${CORVELLE_UPDATE_HOST_LOWER}${CORVELLE_UPDATE_LIST_PATH}")

if(APPLE)
  set(default_platform_key "mac-universal")
elseif(WIN32)
  set(default_platform_key "win-x64")
else()
  set(default_platform_key "linux-x64")
endif()
set(CORVELLE_UPDATE_PLATFORM_KEY "${default_platform_key}"
  CACHE STRING "Platform key of this build's installers in the update list")
set(CORVELLE_UPDATE_SITE_URL "https://www.brennmark.com/"
  CACHE STRING "The maker's web site, opened when a release names no page")
corvelle_update_platform_and_site("${CORVELLE_UPDATE_PLATFORM_KEY}" "${CORVELLE_UPDATE_SITE_URL}")
