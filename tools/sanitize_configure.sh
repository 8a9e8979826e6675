# Sourced by sanitize.sh and fuzz.sh: sets the machine up and configures build-sanitize/
# (clang, light optimisation, line tables only, AddressSanitizer + UBSan, fuzz targets), and
# sets $jobs for the build.
bash tools/setup.sh
jobs=${ZV_JOBS:-$(nproc 2>/dev/null || echo 2)}
tree=build-sanitize
source tools/build_options.sh
cmake -S . -B build-sanitize -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" -DZV_SANITIZE=ON -DZV_FUZZ=ON -DZV_BENCH=OFF \
  "${build_options[@]}" >/dev/null
