// Entry point of the window tests.
#include <gtest/gtest.h>

#include <dlfcn.h>

int main(int argc, char** argv)
{
#if defined(KIT_MESA_DRIVER)
    // Mesa unloads its GL driver when the last display connection closes; the driver's own
    // process-wide caches then lose their only reference and LeakSanitizer would report them
    // as the kit's leaks. Keeping the driver mapped leaves them referenced, as in a program
    // that keeps its window.
    dlopen(KIT_MESA_DRIVER, RTLD_NOW | RTLD_NODELETE);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
