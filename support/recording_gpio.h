// Stands in for a gpiochip under the GPIO backend: answers from a script and
// keeps every call, in order, with the lines and values that crossed it.
#pragma once

#include <cerrno>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/gpio_calls.h"

namespace support {

struct GpioCall {
    std::string name;
    std::vector<unsigned> offsets;
    std::vector<int> values;  // set or got; for a request, the host::LineRequest
    bool operator==(const GpioCall&) const = default;
};

inline void PrintTo(const GpioCall& c, std::ostream* os)
{
    *os << c.name << "(";
    for (unsigned o : c.offsets)
        *os << o << " ";
    *os << "|";
    for (int v : c.values)
        *os << " " << v;
    *os << ")";
}

inline int as_value(host::LineRequest how) { return static_cast<int>(how); }

class RecordingGpio final : public host::GpioCalls {
public:
    int open_chip(const std::string& path) override
    {
        calls.push_back({"open " + path, {}, {}});
        return -open_error;
    }
    int line_count() override { return lines; }
    int get_line(unsigned offset) override { return offset < static_cast<unsigned>(lines) ? 0 : -EINVAL; }
    bool is_used(unsigned offset) override { return held.count(offset) != 0; }
    std::string consumer(unsigned offset) override { return held.count(offset) ? held[offset] : ""; }
    int request(const std::vector<unsigned>& offsets, host::LineRequest how, host::LineBias bias,
                const std::string& name, const std::vector<int>& levels) override
    {
        consumer_name = name;
        for (std::size_t i = 0; i < offsets.size(); ++i)
            requested_at[offsets[i]] = levels.at(i);
        calls.push_back({"request", offsets, {as_value(how)}});
        biases.push_back(bias);
        if (bias == host::LineBias::pull_up && bias_error)
            return -bias_error;
        return -failing("request");
    }
    int set_values(const std::vector<unsigned>& offsets, const std::vector<int>& values) override
    {
        calls.push_back({"set", offsets, values});
        if (auto hook = std::exchange(during_set, nullptr))
            hook();
        return -failing("set");
    }
    int get_values(const std::vector<unsigned>& offsets, std::vector<int>& values) override
    {
        values.clear();
        for (unsigned o : offsets)
            values.push_back(levels.count(o) ? levels[o] : 0);
        calls.push_back({"get", offsets, values});
        return -failing("get");
    }
    void release(const std::vector<unsigned>& offsets) override { calls.push_back({"release", offsets, {}}); }
    void close_chip() override { calls.push_back({"close", {}, {}}); }

    int open_error = 0;
    int lines = 54;
    std::map<unsigned, std::string> held;  // lines someone else holds, by consumer
    std::map<std::string, int> errors;     // call name -> errno
    std::map<unsigned, int> levels;        // what each line reads
    std::function<void()> during_set;      // runs once, inside the next set (a signal, say)
    std::vector<GpioCall> calls;
    std::string consumer_name;
    std::map<unsigned, int> requested_at;  // each line's level as requested
    std::vector<host::LineBias> biases;    // each request's
    int bias_error = 0;                    // a request with a bias fails so: a chip without one

private:
    int failing(const std::string& name) const { return errors.count(name) ? errors.at(name) : 0; }
};

// A chip handed to a backend that owns what it is given, while the test keeps
// the chip itself to look at afterwards (also when the open is refused).
class BorrowedGpio final : public host::GpioCalls {
public:
    explicit BorrowedGpio(host::GpioCalls& chip) : chip_(chip) {}
    int open_chip(const std::string& path) override { return chip_.open_chip(path); }
    int line_count() override { return chip_.line_count(); }
    int get_line(unsigned offset) override { return chip_.get_line(offset); }
    bool is_used(unsigned offset) override { return chip_.is_used(offset); }
    std::string consumer(unsigned offset) override { return chip_.consumer(offset); }
    int request(const std::vector<unsigned>& offsets, host::LineRequest how, host::LineBias bias,
                const std::string& name, const std::vector<int>& levels) override
    {
        return chip_.request(offsets, how, bias, name, levels);
    }
    int set_values(const std::vector<unsigned>& offsets, const std::vector<int>& values) override
    {
        return chip_.set_values(offsets, values);
    }
    int get_values(const std::vector<unsigned>& offsets, std::vector<int>& values) override
    {
        return chip_.get_values(offsets, values);
    }
    void release(const std::vector<unsigned>& offsets) override { chip_.release(offsets); }
    void close_chip() override { chip_.close_chip(); }

private:
    host::GpioCalls& chip_;
};

}  // namespace support
