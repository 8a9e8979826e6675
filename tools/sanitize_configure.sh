# Sourced by sanitize.sh and fuzz.sh: sets the machine up and configures build-sanitize/
# (clang, light optimisation, line tables only, AddressSanitizer + UBSan, fuzz targets), and
# sets $jobs for the build.
bash tools/setup.sh
jobs=${ZV_JOBS:-$(nproc 2>/dev/null || echo 2)}
launcher=()
# ZV_SCRATCH_BUILD=ON (as CI sets it): a build from scratch, made cheaper its own way (see
# CMakeLists.txt), that has nothing to gain from the compiler cache.
scratch=${ZV_SCRATCH_BUILD:-OFF}
[ "$scratch" != ON ] || launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=)
if [ "$scratch" != ON ] && command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-sanitize -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" -DZV_SANITIZE=ON -DZV_FUZZ=ON -DZV_BENCH=OFF \
  -DZV_SCRATCH_BUILD="$scratch" "${launcher[@]}" >/dev/null
