# Sourced by the build scripts: compiles through ccache, so a second tree of
# the same sources (another clone, CI after a session) reuses the objects.
# Paths inside the checkout are hashed relative to it, so trees in other
# folders share the cache. TAVIK_NO_CCACHE=1 builds without it.
if [ -z "${TAVIK_NO_CCACHE:-}" ] && command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=1
fi
