# Cross build for the robot's boards (64-bit Arm, Debian's aarch64-linux-gnu) on an x86-64 Debian
# machine with Debian's cross compiler (scripts/install_deps.sh installs it).
#   cmake -S . -B build/aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
#         [-DKIT_AARCH64_SYSROOT=build/aarch64-sysroot]
# The boards' libraries come from KIT_AARCH64_SYSROOT, a folder of Debian's arm64 packages
# unpacked (scripts/aarch64_sysroot.sh makes it), or else from the arm64 multiarch folders of
# this machine, where OpenCV's arm64 build cannot be installed beside the host's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(KIT_AARCH64_SYSROOT "" CACHE PATH "Folder of the boards' libraries unpacked from Debian's arm64 packages")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KIT_AARCH64_SYSROOT)

if(KIT_AARCH64_SYSROOT)
  set(_kit_libs ${KIT_AARCH64_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
  # Packages are looked for in the folder first, and pkg-config reads only the folder's files,
  # whose paths it prefixes with the folder.
  # Programs (pkg-config among them) are this machine's own.
  set(CMAKE_FIND_ROOT_PATH ${KIT_AARCH64_SYSROOT})
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(ENV{PKG_CONFIG_LIBDIR} ${_kit_libs}/pkgconfig:${KIT_AARCH64_SYSROOT}/usr/share/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} ${KIT_AARCH64_SYSROOT})
  # The libraries OpenCV and GStreamer need in turn are found there too when linking (GDAL's
  # own in the folder's usr/lib, as they are not multiarch).
  set(_kit_rpath_link "-Wl,-rpath-link,${_kit_libs}:${KIT_AARCH64_SYSROOT}/lib/${CMAKE_LIBRARY_ARCHITECTURE}:${KIT_AARCH64_SYSROOT}/usr/lib")
  set(CMAKE_EXE_LINKER_FLAGS_INIT ${_kit_rpath_link})
  set(CMAKE_SHARED_LINKER_FLAGS_INIT ${_kit_rpath_link})
  # Test programs (and GoogleTest's discovery of their cases) run under user-mode emulation, with
  # the folder as their root: the emulator looks there first for every file a program opens
  # (its libraries, GStreamer's plugins), then in this machine's own root.
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${KIT_AARCH64_SYSROOT})
else()
  set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/pkgconfig:/usr/share/pkgconfig)
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
