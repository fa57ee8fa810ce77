# Imported targets for the libraries tools/setup-deps.sh cross-builds into the
# dependency cache, and for zlib from the MinGW sysroot.
set(TAVIK_DEPS_CACHE "$ENV{TAVIK_DEPS_CACHE}" CACHE PATH "Dependency cache of tools/setup-deps.sh")
if(NOT TAVIK_DEPS_CACHE)
  set(TAVIK_DEPS_CACHE "$ENV{HOME}/.cache/tavik-deps")
endif()
set(_deps "${TAVIK_DEPS_CACHE}/${TAVIK_TRIPLE}")

function(_tavik_import name lib defs)
  if(EXISTS "${_deps}/${name}/lib/${lib}")
    add_library(Tavik::${name} STATIC IMPORTED GLOBAL)
    set_target_properties(Tavik::${name} PROPERTIES
      IMPORTED_LOCATION "${_deps}/${name}/lib/${lib}"
      INTERFACE_INCLUDE_DIRECTORIES "${_deps}/${name}/include"
      INTERFACE_COMPILE_DEFINITIONS "${defs}")
  else()
    message(WARNING "${name} not found in ${_deps}: run tools/setup-deps.sh")
  endif()
endfunction()

# Code that includes expat.h sees XML_Char as the 16-bit wchar_t.
_tavik_import(expat libexpat.a "XML_UNICODE;XML_UNICODE_WCHAR_T;XML_STATIC")
_tavik_import(tinyxml libtinyxml.a "")
_tavik_import(openssl libcrypto.a "")
if(TARGET Tavik::openssl)
  set_property(TARGET Tavik::openssl PROPERTY INTERFACE_LINK_LIBRARIES ws2_32 crypt32 bcrypt)
endif()

add_library(Tavik::zlib STATIC IMPORTED GLOBAL)
set_target_properties(Tavik::zlib PROPERTIES IMPORTED_LOCATION "/usr/${TAVIK_TRIPLE}/lib/libz.a")
