// Reads back a value change dump: the changes of every variable, by name.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace support {

using VcdChanges = std::map<std::string, std::vector<std::pair<long long, int>>>;

inline VcdChanges read_vcd(const std::string& path)
{
    std::ifstream in(path);
    std::map<char, std::string> names;
    VcdChanges changes;
    long long t = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("$var", 0) == 0) {
            std::istringstream words(line);
            std::string var, type, width, code, name;
            words >> var >> type >> width >> code >> name;
            names[code[0]] = name;
        } else if (!line.empty() && line[0] == '#') {
            t = std::stoll(line.substr(1));
        } else if (line.size() == 2 && (line[0] == '0' || line[0] == '1')) {
            changes[names[line[1]]].emplace_back(t, line[0] - '0');
        }
    }
    return changes;
}

// The levels a variable went through, in order.
inline std::vector<int> levels(const VcdChanges& changes, const std::string& name)
{
    std::vector<int> out;
    auto it = changes.find(name);
    if (it != changes.end())
        for (auto [t, v] : it->second)
            out.push_back(v);
    return out;
}

}  // namespace support
