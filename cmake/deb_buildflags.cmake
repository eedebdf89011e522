# A Release build on a Debian system takes the distribution's hardening flags (stack protector,
# fortified functions, read-only relocations bound at load), as a Debian package build would. The
# optimisation and debug flags stay CMake's own.
option(KELVARNOST_DEB_BUILDFLAGS "Release builds use dpkg-buildflags' hardening flags" ON)
if(NOT KELVARNOST_DEB_BUILDFLAGS OR NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR WIN32
   OR CMAKE_CROSSCOMPILING)
    return()
endif()
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
    return()
endif()

function(kelvarnost_deb_flags var out)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${DPKG_BUILDFLAGS} --get ${var}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(g|O.*|ffile-prefix-map=.*)$")
    set(${out} ${flags} PARENT_SCOPE)
endfunction()

kelvarnost_deb_flags(CPPFLAGS cppflags)
kelvarnost_deb_flags(CFLAGS cflags)
kelvarnost_deb_flags(CXXFLAGS cxxflags)
kelvarnost_deb_flags(LDFLAGS ldflags)
add_compile_options(${cppflags})
foreach(flag ${cflags})
    add_compile_options("$<$<COMPILE_LANGUAGE:C>:${flag}>")
endforeach()
foreach(flag ${cxxflags})
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${flag}>")
endforeach()
add_link_options(${ldflags})
message(STATUS "dpkg-buildflags: ${cppflags} ${cxxflags} ${ldflags}")
