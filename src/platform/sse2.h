// SSE2 where the compiler targets it (every x86-64 does); elsewhere the plain loops serve.
#pragma once

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ZIRKOVAD_SSE2 1
#endif
