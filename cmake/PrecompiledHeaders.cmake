# Precompiled headers: the standard headers nearly every file includes (and googletest for
# the test programs) are parsed once per target instead of once per file. Only headers that
# add no names of ours: a project header here would be seen by every file of the target and
# could change what a name means in one (Engine::Value beside a file's rapidjson::Value).
#
#   ORVANE_PRECOMPILED_HEADERS  ON by default for clang (the sanitizer trees), OFF for g++:
#                               g++ 12 does not carry a header's `#pragma GCC diagnostic` into
#                               its precompiled form, and libstdc++ turns off known false
#                               -Warray-bounds/-Wstringop-overflow reports in char_traits.h that
#                               way, so behind a precompiled <string> every
#                               `std::string(x) + "long literal"` failed a -Werror build.
#                               OFF compiles every file on its own includes only (which also
#                               shows a file that uses a standard header it does not include).
#
#   orvane_precompile_headers(<target> LIBRARY|TESTS)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(orvane_pch_default ON)
else()
  set(orvane_pch_default OFF)
endif()
option(ORVANE_PRECOMPILED_HEADERS "Precompile the headers common to the files of each library and test program"
       ${orvane_pch_default})

set(ORVANE_PCH_LIBRARY
  <algorithm> <array> <cmath> <cstddef> <cstdint> <cstring> <filesystem> <functional> <map>
  <memory> <mutex> <optional> <span> <string> <string_view> <system_error> <unordered_map>
  <utility> <vector>)
set(ORVANE_PCH_TESTS ${ORVANE_PCH_LIBRARY} <chrono> <fstream> <thread> <gtest/gtest.h> <gmock/gmock.h>)

function(orvane_precompile_headers target kind)
  if(ORVANE_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${ORVANE_PCH_${kind}})
  endif()
endfunction()
