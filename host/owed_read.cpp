#include "host/owed_read.h"

namespace host {

OwedRead owed_read = nullptr;

}  // namespace host
