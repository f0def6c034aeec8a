# Cross build for 64-bit Arm (Raspberry Pi 4/5 and Arm tablets running Debian):
# Debian's cross compiler (crossbuild-essential-arm64) against a root of Debian's
# arm64 libraries that `scripts/setup --arm64` lays out. Programs built here run
# on this machine under qemu-user with that root as their system.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

if(NOT "$ENV{QM_ARM64_ROOT}" STREQUAL "")
  set(QM_ARM64_ROOT "$ENV{QM_ARM64_ROOT}")
elseif(NOT QM_ARM64_ROOT)
  set(QM_ARM64_ROOT /opt/quillmoor-arm64-root)
endif()
if(NOT EXISTS "${QM_ARM64_ROOT}/usr/lib/aarch64-linux-gnu/libc.so")
  message(FATAL_ERROR "no arm64 root at ${QM_ARM64_ROOT}: run scripts/setup --arm64")
endif()
set(QM_ARM64_ROOT "${QM_ARM64_ROOT}" CACHE PATH "Root holding Debian's arm64 libraries")

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_SYSROOT "${QM_ARM64_ROOT}")
set(CMAKE_FIND_ROOT_PATH "${QM_ARM64_ROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the root's .pc files and prefixes their paths with it.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${QM_ARM64_ROOT}")
set(ENV{PKG_CONFIG_LIBDIR} "${QM_ARM64_ROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${QM_ARM64_ROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Test discovery and ctest run the programs under qemu-user.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L "${QM_ARM64_ROOT}")
