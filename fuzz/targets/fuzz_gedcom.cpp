/*
 * Feeds each libFuzzer input to the GEDCOM mapping checks, which abort on a broken promise.
 */
#include "fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzentry::GedcomFile(data, size);
    return 0;
}
