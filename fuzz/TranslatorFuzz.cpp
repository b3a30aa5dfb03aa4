// libFuzzer target of the T-SQL translator. Build and run (clang only):
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_C_COMPILER=clang-16
//   -DQN_FUZZ=ON cmake --build build-fuzz --target translator_fuzz
//   mkdir -p build-fuzz/corpus && build-fuzz/fuzz/translator_fuzz -max_len=4096 -timeout=10 \
//       -max_total_time=3600 -dict=fuzz/tsql.dict build-fuzz/corpus tests/platform/tsql/corpus
// (Debian: clang-16 and libclang-rt-16-dev; clang-14 lacks std::source_location.)
// The corpus folder tests/platform/tsql/corpus holds one file of statements;
// split it into one file per statement for better seeds. A crash or time-out
// leaves the input in crash-*/timeout-*; replay it with:
//   build-fuzz/fuzz/translator_fuzz <file>
#include "TranslatorFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return qnfuzz::translateOne(data, size);
}
