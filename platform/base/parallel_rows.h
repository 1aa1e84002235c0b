#pragma once
// Cuts a range of picture rows into pieces and works them on several cores: the calling thread
// and threads of the program's pool take the pieces in turn until none is left. A pool thread
// that has not started by then is taken back, so a caller that is itself a pool thread never
// waits on work queued behind it, and a thread that a busy system keeps waiting holds back one
// piece at most.
#include <functional>

namespace qpool {

// Calls work(y0, y1) for consecutive pieces covering [top, bottom), on at most `bands` threads
// (and never more than the cores), and returns when all are done. With bands <= 1, or a single
// core, work(top, bottom) runs on the calling thread. Pieces of about pieceRows rows (at least
// one a thread); 0: a few a thread, of at least 16 rows.
void ParallelRows(int top, int bottom, long long bands, const std::function<void(int, int)>& work,
                  int pieceRows = 0);

}  // namespace qpool
