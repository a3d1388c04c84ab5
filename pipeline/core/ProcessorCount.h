#pragma once

namespace lumora {

// The processors this process may run on, at least 1: those of its affinity mask, which taskset, a
// container's cpuset and cluster engines narrow, so that a job given four of a machine's cores starts work
// for four. Read once; every count of threads asks here.
int ProcessorCount();

} // namespace lumora
