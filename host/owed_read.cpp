#include "host/owed_read.h"
#include "host/sequence.h"

namespace host {

OwedRead owed_read = nullptr;
Sequence* gathering = nullptr;
GatheredRun gathered_run = nullptr;

}  // namespace host
