#pragma once
// The UTF-8 well-formedness test of IsWellFormedUtf8 with AVX2, thirty-two bytes a step: the
// same answer for every input, only where CpuHasAvx2().

#include <string_view>

#include "core/CpuFeatures.h"

#if QM_AVX2_PATHS
__attribute__((target("avx2"))) bool IsWellFormedUtf8Avx2(std::string_view bytes);
#endif
