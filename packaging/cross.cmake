# Packages of a cross build (scripts/package --arch arm64): named for the target's
# architecture, written to out/packages-<arch>, and their library dependencies
# read by dpkg-shlibdeps from the target root's libraries and package database
# (scripts/arm64/setup) with the target's objdump.
set(qm_deb_arch arm64)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${qm_deb_arch})
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_SOURCE_DIR}/out/packages-${qm_deb_arch})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${QM_ARM64_ROOT}/lib/${CMAKE_LIBRARY_ARCHITECTURE} ${QM_ARM64_ROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
set(qm_cross_bin ${CMAKE_BINARY_DIR}/packaging/cross-bin)
file(WRITE ${qm_cross_bin}/dpkg-shlibdeps
  "#!/bin/sh\nexec /usr/bin/dpkg-shlibdeps --admindir='${QM_ARM64_ROOT}/var/lib/quillmoor-shlibs' \"$@\"\n")
file(CHMOD ${qm_cross_bin}/dpkg-shlibdeps PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)
set(qm_cross_config ${CMAKE_BINARY_DIR}/packaging/CPackCross.cmake)
file(WRITE ${qm_cross_config}
  "set(ENV{DEB_HOST_ARCH} ${qm_deb_arch})\nset(ENV{PATH} \"${qm_cross_bin}:$ENV{PATH}\")\n")
set(CPACK_PROJECT_CONFIG_FILE ${qm_cross_config})
