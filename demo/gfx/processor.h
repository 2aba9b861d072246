// What the processor offers beyond the build's baseline, asked once at start-up: the few hot
// loops that have a faster form for an extension choose it at run time, and give the same pixels
// either way. Only x86-64 builds with gcc or clang can ask (MORKANTH_PROCESSOR_CHOICE); elsewhere,
// the web build among them, every loop keeps its baseline form.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#define MORKANTH_PROCESSOR_CHOICE 1

// The feature bits are read first: these flags are set by static initializers, which may run
// before the compiler's own set-up has read them.
inline const bool ProcessorHasSse41 = (__builtin_cpu_init(), __builtin_cpu_supports("sse4.1") != 0);
inline const bool ProcessorHasAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
inline const bool ProcessorHasBmi2 = (__builtin_cpu_init(), __builtin_cpu_supports("bmi2") != 0);
#endif
