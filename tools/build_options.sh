# Sourced by build.sh and sanitize_configure.sh with $tree set to the build folder: sets
# $build_options, the CMake options shared by both trees.
# ZV_SCRATCH_BUILD=ON (as CI sets it): a build from scratch that runs once, made cheaper its own
# way (see CMakeLists.txt). It has nothing to gain from the compiler cache; Ninja keeps both cores
# busy to the end better than make, and lld links in a fraction of ld's time.
scratch=${ZV_SCRATCH_BUILD:-OFF}
build_options=(-DZV_SCRATCH_BUILD="$scratch")
if [ "$scratch" = ON ]; then
  build_options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=)
  # A tree configured before keeps its generator.
  if command -v ninja >/dev/null 2>&1 && [ ! -f "$tree/CMakeCache.txt" ]; then
    build_options+=(-G Ninja)
  fi
  if command -v ld.lld >/dev/null 2>&1; then
    build_options+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)
  fi
elif command -v ccache >/dev/null 2>&1; then
  # Paths relative to the tree, so checkouts in other folders share the cache.
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  build_options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
