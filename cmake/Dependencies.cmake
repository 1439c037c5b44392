# The libraries from the system, each as a target `dep::NAME`. packages.txt says where they come from.

find_package(PkgConfig REQUIRED)

function(korvamel_dependency name)
    pkg_check_modules(${name} REQUIRED QUIET IMPORTED_TARGET GLOBAL ${ARGN})
    add_library(dep::${name} ALIAS PkgConfig::${name})
endfunction()

# For the libraries that ship no pkg-config file.
function(korvamel_plain_dependency name)
    add_library(dep::${name} INTERFACE IMPORTED GLOBAL)
    target_link_libraries(dep::${name} INTERFACE ${ARGN})
endfunction()

korvamel_dependency(benchmark benchmark)
korvamel_dependency(curl libcurl)
korvamel_dependency(enet libenet)
korvamel_dependency(epoxy epoxy)
korvamel_dependency(fmt fmt)
korvamel_dependency(fontconfig fontconfig)
korvamel_dependency(freetype freetype2)
korvamel_dependency(gtest gmock_main)
korvamel_dependency(icu icu-uc)
korvamel_dependency(openal openal)
korvamel_dependency(openssl openssl)
korvamel_dependency(openxr openxr)
korvamel_dependency(sdl sdl2)
korvamel_dependency(stb stb)
korvamel_dependency(x11 x11)
korvamel_dependency(xxhash libxxhash)
korvamel_plain_dependency(sqlite SQLiteCpp sqlite3)
korvamel_plain_dependency(tinygltf -ltinygltf)
