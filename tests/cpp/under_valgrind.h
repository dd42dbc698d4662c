// RUNNING_ON_VALGRIND, or 0 where valgrind's header is missing (a build
// without valgrind never runs under it).
#pragma once

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#endif
