# Lighter CI trees: unity ("jumbo") batches and test programs at -Og.
#
#   ORVANE_UNITY_BUILD       ON in the CI trees (.ci/run), OFF by default. CMake compiles the
#                            sources of a target in batches (one generated file that includes
#                            up to ORVANE_UNITY_BATCH_SIZE of them), so the headers they share are
#                            parsed, and the inline code they share compiled, once per batch.
#                            A developer's tree compiles every file on its own, so a file that
#                            relies on an include or a name from a file batched before it fails
#                            there.
#                            g++ takes a batched .cpp for a header and reports every class there
#                            holding a type of the file's anonymous namespace (-Wsubobject-linkage,
#                            meant for headers); in a g++ unity tree the host's libraries compile
#                            without that report, the test programs with it, so a header of ours
#                            that does it still fails there (and in every developer's tree).
#   ORVANE_UNITY_BATCH_SIZE  sources per batch (default 8).
#   ORVANE_LIGHT_TESTS       ON in the CI trees: in an optimised tree (RelWithDebInfo, Release) the
#                            test programs' own sources compile at -Og; the host's libraries they
#                            test keep the build type's optimisation. A Debug tree is unchanged.
#
# A unity clash: files of one target share a translation unit in a batch, so two of them must not
# define the same name at namespace scope, not even in an anonymous namespace or as `static`, and
# a file must not bring a name into a namespace (`using rapidjson::Value;`) that another file of
# the target uses for something else. It shows as "redefinition of ...", "conflicting
# declaration" or "reference to ... is ambiguous" in build/<folder>/CMakeFiles/<target>.dir/
# Unity/unity_<n>_cxx.cxx, which lists the batched files. Mend it by renaming one of the two
# locally (kFrame -> kRippleFrame; `using JsonValue = rapidjson::Value;`), or by moving a helper
# both need into a header of their own. A file that cannot join a batch (it needs macros before
# its includes) is left out with
#   set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# CMake itself leaves out files with options of their own (COMPILE_OPTIONS, COMPILE_DEFINITIONS).
# To see every clash at once rather than batch by batch, configure a scratch tree with
# -DORVANE_UNITY_BUILD=ON -DORVANE_UNITY_BATCH_SIZE=0 (one batch per target) and build it -k 0.
option(ORVANE_UNITY_BUILD "Compile each target in unity batches (CI trees)" OFF)
set(ORVANE_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")
option(ORVANE_LIGHT_TESTS "Compile the test programs' sources at -Og in optimised trees (CI trees)" OFF)

set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ORVANE_UNITY_BATCH_SIZE})
set(CMAKE_UNITY_BUILD ${ORVANE_UNITY_BUILD})
# -Wsubobject-linkage off for the libraries only: tests/CMakeLists.txt turns it on again.
set(ORVANE_UNITY_GXX OFF)
if(ORVANE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(ORVANE_UNITY_GXX ON)
  add_compile_options(-Wno-subobject-linkage)
endif()

# orvane_light_test(<target>): the test program's own sources at -Og (see above).
function(orvane_light_test target)
  if(ORVANE_LIGHT_TESTS AND CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
    # Compile options follow CMAKE_CXX_FLAGS_<CONFIG> on the command line, so this level wins.
    target_compile_options(${target} PRIVATE -Og)
  endif()
endfunction()
