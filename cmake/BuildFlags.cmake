# Debug information and linker choice for every target of the tree.
#
#   ORVANE_LINE_TABLES_ONLY  ON in the CI trees: debug information holds line tables only
#                            (-g1 for g++, -gline-tables-only for clang). Backtraces and
#                            sanitizer reports keep file:line:col; the trees get about three
#                            times smaller and compile faster. Developers keep full debug
#                            information (OFF).
#   ORVANE_LINKER            auto (default): gold for g++, lld for clang, when installed;
#                            or gold, lld, bfd, default (the compiler's own choice).
#                            See docs/decisions.md (Builds) for why g++ trees do not use lld.
include(CheckLinkerFlag)

option(ORVANE_LINE_TABLES_ONLY "Debug information with line tables only (CI trees)" OFF)
if(ORVANE_LINE_TABLES_ONLY)
  # Compile options follow CMAKE_CXX_FLAGS_<CONFIG> on the command line, so this level
  # overrides the -g of the build type.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-gline-tables-only)
  else()
    add_compile_options(-g1)
  endif()
endif()

set(ORVANE_LINKER "auto" CACHE STRING "Linker: auto (gold for g++, lld for clang), gold, lld, bfd or default")
set_property(CACHE ORVANE_LINKER PROPERTY STRINGS auto gold lld bfd default)
set(orvane_linker "${ORVANE_LINKER}")
if(orvane_linker STREQUAL "auto")
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(orvane_linker lld)
  else()
    set(orvane_linker gold)
  endif()
  check_linker_flag(CXX "-fuse-ld=${orvane_linker}" ORVANE_HAS_LD_${orvane_linker})
  if(NOT ORVANE_HAS_LD_${orvane_linker})
    set(orvane_linker default)
  endif()
endif()
if(NOT orvane_linker STREQUAL "default")
  add_link_options(-fuse-ld=${orvane_linker})
endif()
message(STATUS "Orvane: linker ${orvane_linker}, line tables only: ${ORVANE_LINE_TABLES_ONLY}")
