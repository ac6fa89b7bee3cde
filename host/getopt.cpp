#include "host/getopt.h"

#include <cstring>

namespace host {

bool OptionScanner::next_word()
{
    ++argcl_;
    if (argcl_ >= maxargc_)
        return false;
    currarg_ = argvl_[argcl_];
    if (*currarg_ != '-')
        return false;
    ++currarg_;
    return true;
}

std::int16_t OptionScanner::getopt(int argc, char* const argv[], const char* optstring)
{
    if (argcl_ == -1) {
        maxargc_ = static_cast<std::int16_t>(argc);
        argvl_ = argv;
        argcl_ = 0;
    }
    if ((currarg_ == nullptr || *currarg_ == '\0') && !next_word())
        return -1;

    optopt = static_cast<signed char>(*currarg_);
    if (*currarg_ == '\0')
        return '?';  // a lone "-"
    char c = *currarg_++;
    const char* listed = std::strchr(optstring, c);
    if (listed == nullptr)
        return '?';

    if (listed[1] == ':') {
        if (*currarg_ != '\0') {
            optarg = currarg_;
        } else {
            ++argcl_;
            if (argcl_ >= maxargc_)
                return '?';
            optarg = argvl_[argcl_];
        }
        currarg_ = nullptr;
    } else {
        optarg = nullptr;
    }
    return c;
}

const char* OptionScanner::stopped_at() const { return argcl_ >= 0 && argcl_ < maxargc_ ? argvl_[argcl_] : nullptr; }

}  // namespace host
