#pragma once

#include <malloc.h>

namespace imagingtest
{

// While it lives, the heap hands out its blocks above 1 KiB (those it does not keep per thread)
// filled with 0xbe, as the sanitizer build fills fresh blocks, instead of whatever their last
// user left: memory a decoder forgets to write shows as 0xbe bytes on every run, not only on an
// unlucky one.
class TDirtyHeap
{
public:
    TDirtyHeap() { mallopt(M_PERTURB, 0x41); }
    ~TDirtyHeap() { mallopt(M_PERTURB, 0); }
    TDirtyHeap(const TDirtyHeap&) = delete;
    TDirtyHeap& operator=(const TDirtyHeap&) = delete;
};

} // namespace imagingtest
