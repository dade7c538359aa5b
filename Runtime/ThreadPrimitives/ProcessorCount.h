#pragma once
// Number of processors this process may run on (its scheduling affinity, not every processor of
// the machine), at least 1. Any thread.
int GetProcessorCount();
