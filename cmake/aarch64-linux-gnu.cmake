# Cross build for the robot's boards (64-bit Arm, Debian's aarch64-linux-gnu) on an x86-64 Debian
# machine: Debian's cross compiler, and the boards' libraries installed beside the host's own
# through multiarch (dpkg --add-architecture arm64; scripts/install_deps.sh sets both up).
#   cmake -S . -B build/aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Packages and libraries come from the arm64 multiarch folders, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/pkgconfig:/usr/share/pkgconfig)

# Test programs (and GoogleTest's discovery of their cases) run under user-mode emulation, with
# the cross toolchain's C library as the programs' root.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${CMAKE_LIBRARY_ARCHITECTURE})
