// The cells of a pictools image, for the job's image read whole.
#pragma once

#include <string>

#include "device/chip_table.h"
#include "host/result.h"
#include "pickline/job_image.h"

// Adds the cells the file's lines give (`bytes`: the whole file) to `image`,
// placed as cobrin -p programs them. A part a pictools file cannot describe
// (not an '84) is refused with status 1, as cobrin refuses it.
host::Status read_pictools_cells(const std::string& bytes, const chip_info& chip, JobImage& image);
