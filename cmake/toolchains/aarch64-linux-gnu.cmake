# Cross build for 64-bit Arm Linux (the phones) with Debian's cross compilers
# (crossbuild-essential-arm64) and the :arm64 multiarch libraries. Programs
# the build runs (Qt's moc, rcc and uic, node) come from this machine; Qt is
# told where its host tools are with QT_HOST_PATH.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The libraries of the :arm64 packages live beside this machine's own under
# /usr, so the search is not rooted elsewhere: CMAKE_LIBRARY_ARCHITECTURE
# picks /usr/lib/aarch64-linux-gnu. Programs are this machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# pkg-config (FindCURL asks it first) reads the arm64 .pc files only, or it
# hands out this machine's libraries.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# Built programs run under user-mode emulation: the tests, and the listing of
# the GoogleTest cases. The arm64 dynamic loader and libraries are those of
# the :arm64 packages, so qemu needs no prefix.
find_program(TERRABO_QEMU_AARCH64 qemu-aarch64-static)
if(TERRABO_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TERRABO_QEMU_AARCH64})
endif()

if(NOT DEFINED QT_HOST_PATH)
  set(QT_HOST_PATH /usr CACHE PATH "Where Qt's host tools are")
endif()

# Every part is built by this one compiler, so GCC 10's change to how a pair
# of floats is passed concerns no caller; its note is only noise.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
