#ifndef KIT_TESTS_UNIQUE_POSITION_H
#define KIT_TESTS_UNIQUE_POSITION_H

#include <unistd.h>

// A camera position number of its own for each test process and slot (0 to 7): the
// frame-share keys (9000 + n) and stream ports (9200 + n) of tests that run in parallel
// never meet. Each test that exports takes a slot no other test uses.
inline int uniquePosNumber(int slot) { return 1000 + static_cast<int>(getpid() % 5000) * 8 + slot; }

#endif
