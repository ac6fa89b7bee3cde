// -c: the configuration word as a number, as always, or by its fields' names
// (-c FOSC=HS,WDTE=OFF), for CONFIG1 or, with a CONFIG2: prefix, CONFIG2.
// Names are resolved against the chip's row once the connection has opened,
// for every -c of the run before any of them acts; fields not named keep what
// the run's file gives, or the erased value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "device/config_settings.h"
#include "device/programmer.h"
#include "host/getopt_scan.h"
#include "host/result.h"

struct ConfigRequest {
    int word = 1;                         // 1: CONFIG1, 2: CONFIG2
    std::optional<std::int32_t> number;   // the word as a number
    std::vector<FieldSetting> settings;   // or by names
};

// Whether the argument takes the form with names or a prefix; anything else is
// read as a number, as always.
bool names_config(const char* arg);

// The argument read, or the usage error (status 1) that says how it is written.
host::Result<ConfigRequest> read_config_request(const char* arg);

// Every -c from the scan's option `from` on that names fields or CONFIG2,
// resolved against the chip's row: the first refusal, before anything is written.
host::Status check_config_names(const Programmer& prog, const host::FirstScan& scan, std::size_t from);

// -c with names or a prefix, at the scan's option `at`. When a file to program
// follows, its configuration word takes the named fields (over the file's own,
// or the erased word); otherwise they go over the word of the run's file, if
// one gave it, or the erased word, at once. Returns the cells that failed.
host::Result<int> program_named_config(Programmer& prog, const char* arg, const host::FirstScan& scan,
                                       std::size_t at);

// A file's configuration words (nullopt: the file gives none), as the file
// loaders hand them over once the file's other cells are programmed: written
// unless -c wrote the word, with -c's pending names over them. Returns the cells
// that failed.
int program_file_config(Programmer& prog, std::optional<std::uint16_t> config1,
                        std::optional<std::uint16_t> config2);
