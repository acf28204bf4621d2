# `cpack -G DEB` in the build folder makes terrabo_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME terrabo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Terrabo developers")
set(CPACK_PACKAGE_CONTACT "The Terrabo developers <terrabo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive 3D globe of the Earth with offline place lookup")
set(CPACK_PACKAGE_DESCRIPTION "\
Terrabo shows the Earth as a globe that spins on its own: swipe to speed it
up, tap to stop it, zoom in and out, and type a place to have the globe turn
to it and mark it with a flag. Made for portrait touch screens, on Linux
phones and desktops.

The bundled terrabo-server answers place lookups from a gazetteer that ships
with the package, so everything works offline. A systemd user socket starts
it on demand.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Without it CPack asks dpkg, which names this machine's architecture.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Libraries the programs link come from dpkg-shlibdeps; what Qt and the GL
# stack load at run time by name, it cannot see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, libqt6positioning6-plugins, libqt6webengine6-data, libqt6webenginecore6-bin, \
libgl1-mesa-dri, libegl-mesa0, fonts-liberation, fonts-wqy-microhei")
# The Wayland platform for phones, and the position source behind the home button.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, geoclue-2.0")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "systemd")
include(CPack)
