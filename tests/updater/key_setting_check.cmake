# Runs the build's check of the update key on KEY (cmake -DKEY=... -P this file).
# A refused key stops with an error; an accepted one must give 32 bytes in order.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/CorvelleUpdate.cmake")

corvelle_update_key_initializer("${KEY}" bytes)

string(REGEX MATCHALL "0x[0-9a-f][0-9a-f]" each "${bytes}")
list(LENGTH each count)
string(TOLOWER "${KEY}" key)
string(SUBSTRING "${key}" 0 2 first)
string(SUBSTRING "${key}" 62 2 last)
list(GET each 0 got_first)
list(GET each 31 got_last)
if(NOT count EQUAL 32 OR NOT got_first STREQUAL "0x${first}" OR NOT got_last STREQUAL "0x${last}")
  message(FATAL_ERROR "key ${KEY} gave \"${bytes}\"")
endif()
