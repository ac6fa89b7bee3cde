// One board of the line: its connection opened once, then chip after chip:
// the socket looked at, the chip programmed and logged, powered down, and
// looked at again until it is taken out and the next put in.
#pragma once

#include "host/result.h"
#include "pickline/job_file.h"
#include "pickline/production_line.h"

// How often an empty socket, or one whose chip is done, is looked at. Between
// looks the board is powered down and its lines low.
constexpr unsigned look_interval_ms = 300;

// Runs until the line stops or has its chips. A board that cannot be opened, or
// whose port fails, ends with its failure, which the caller names the board
// in (the other boards go on); a failure
// of the job's files (the counter, the log) stops the whole line. `once`: the
// chip in the socket now, and no other.
host::Status run_board(ProductionLine& line, const JobBoard& board, bool once);

// What a run with `once` ended with, as cobrin's statuses: 0, 3 for cells that
// do not hold what was asked, 1 for no chip, a wrong one or a board fault.
int once_status(ChipResult result);
