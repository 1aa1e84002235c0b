#pragma once
// Cuts a range of picture rows into bands and works them on several cores: the calling thread
// works the first band itself, the program's thread pool the others. A band the pool has not
// started yet when the caller is done is taken back and worked by the caller, so a caller that
// is itself a pool thread never waits on work queued behind it.
#include <functional>

namespace core {

// Calls work(y0, y1) for consecutive bands covering [top, bottom), at most `bands` of them
// (and never more than the cores), and returns when all are done. With bands <= 1, or a single
// core, work(top, bottom) runs on the calling thread.
void ParallelRows(int top, int bottom, long long bands, const std::function<void(int, int)>& work);

}  // namespace core
